/*
 * Runs one export on a worker thread behind a modal progress window and reports the outcome in a
 * message box. The worker leaves its outcome in result, which the completion callback reads on the
 * message thread once the thread has ended. The object must be created with new, as it deletes
 * itself there.
 */
#include "nq/ui/dialogs/ExportTask.h"

#include "nq/plugins/i18n/Format.h"

namespace nq::ui
{
namespace
{
// How long a cancelled export gets to stop, handed to the progress window's base class.
constexpr int cancelTimeoutMs = 10000;

// Error messages are UTF-8, which a plain juce::String constructor would not decode.
juce::String exportErrorText (const core::Error& error) { return juce::String::fromUTF8 (error.message.c_str()); }

// A template because single-file and stem results are different types.
template <typename T>
bool wasCancelled (const core::Result<T>& r)
{
    return !r && r.error().code == core::ErrorCode::cancelled;
}
} // namespace

// result starts as a failure, so an export that never ran is reported as an error and not as
// written.
ExportTask::ExportTask (services::ExportService& s, ExportDialog::Target t, services::ExportOptions o,
                        std::vector<juce::String> ids)
    : juce::ThreadWithProgressWindow (TRANS ("Exporting..."), true, true, cancelTimeoutMs), service (s), target (t),
      options (std::move (o)), stemTrackIds (std::move (ids)),
      result (
          SingleResult (std::unexpected (core::Error { core::ErrorCode::failed, TRANS ("Not started").toStdString() })))
{
}

// setProgress may be called from this thread.
void ExportTask::run()
{
    const auto progress = [this] (float value) { setProgress (value); };
    switch (target)
    {
        case ExportDialog::Target::mixdown: result = service.exportMixdown (options, progress); break;
        case ExportDialog::Target::stems: result = service.exportStems (options, stemTrackIds, progress); break;
        case ExportDialog::Target::midiFile:
            // the result stays "Not started" when the export never ran (cancelled before it began)
            if (auto written = service.exportMidiOnMessageThread (options.file))
                result = std::move (*written);
            break;
    }
}

void ExportTask::threadComplete (bool userPressedCancel)
{
    auto icon = juce::MessageBoxIconType::InfoIcon;
    juce::String text;
    // Cancelled either by the button or by an export that returned the cancelled code.
    const bool cancelled = userPressedCancel || std::visit ([] (const auto& r) { return wasCancelled (r); }, result);
    if (cancelled)
        text = TRANS ("Export cancelled.");
    else if (auto* single = std::get_if<SingleResult> (&result))
    {
        if (*single)
            text = plugins::i18n::format (TRANS ("Written:\n{file}"), { { "file", (*single)->getFullPathName() } });
        else
        {
            icon = juce::MessageBoxIconType::WarningIcon;
            text = exportErrorText (single->error());
        }
    }
    else if (auto& multi = std::get<MultiResult> (result); !multi)
    {
        icon = juce::MessageBoxIconType::WarningIcon;
        text = exportErrorText (multi.error());
    }
    else if (!multi->empty())
    {
        const auto count = (int)multi->size();
        text = plugins::i18n::format (
            plugins::i18n::plural (count, "{count} stem written to:\n{folder}", "{count} stems written to:\n{folder}"),
            { { "folder", multi->front().getParentDirectory().getFullPathName() } });
    }

    // An empty list of stems leaves the text empty, and no box is shown.
    if (text.isNotEmpty())
        juce::AlertWindow::showMessageBoxAsync (icon, TRANS ("Export"), text);
    // Has to stay last, since no member may be used after it.
    delete this;
}
} // namespace nq::ui
