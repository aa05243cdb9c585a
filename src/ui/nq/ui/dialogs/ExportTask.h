#pragma once

#include "nq/services/export/ExportService.h"
#include "nq/ui/dialogs/ExportDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <variant>
#include <vector>

namespace nq::ui
{
/** One export on a worker thread behind a modal progress window with a cancel button; it
    reports the outcome in a message box and deletes itself when done. Cancelling asks the
    thread to exit, which ends the render between two steps and every wait of the thread on
    the message thread, so the window never has to kill it. */
class ExportTask : public juce::ThreadWithProgressWindow
{
public:
    using SingleResult = core::Result<juce::File>;
    using MultiResult = core::Result<std::vector<juce::File>>;

    ExportTask (services::ExportService&, ExportDialog::Target, services::ExportOptions,
                std::vector<juce::String> stemTrackIds);

    /** Worker thread. */
    void run() override;
    /** Message thread: shows the outcome, then deletes the task. */
    void threadComplete (bool userPressedCancel) override;

private:
    services::ExportService& service;
    ExportDialog::Target target;
    services::ExportOptions options;
    std::vector<juce::String> stemTrackIds;
    std::variant<SingleResult, MultiResult> result;
};
} // namespace nq::ui
