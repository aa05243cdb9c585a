/*
 * Turns the list of missing content into one translated text and shows it in a warning box.
 * Entries are sorted into audio files and plug-ins, each with a section of its own, and an empty
 * text stands for nothing missing and keeps the box closed.
 */
#include "nq/ui/window/MissingContentNotice.h"

#include "nq/plugins/i18n/Format.h"

namespace nq::ui
{
using plugins::i18n::format;

juce::String missingContentTitle() { return TRANS ("Missing files and plug-ins"); }

juce::String missingContentMessage (const std::vector<services::MissingContent>& missing)
{
    juce::StringArray files, plugins;
    for (const auto& item : missing)
    {
        // The plug-in flag is tested first, so a plug-in's reason is never shown. For a file, a
        // reason selects the unreadable wording; without one, kick.wav gives "kick.wav: expected
        // at /a/kick.wav".
        if (item.isPlugin)
            plugins.add (format (TRANS ("{name} on the track \"{track}\""),
                                 { { "name", item.name }, { "track", item.trackName } }));
        else if (item.reason.isNotEmpty())
            files.add (format (
                TRANS ("{name}: unreadable at {path} ({reason})"),
                { { "name", item.name }, { "path", item.expectedFile.getFullPathName() }, { "reason", item.reason } }));
        else
            files.add (format (TRANS ("{name}: expected at {path}"),
                               { { "name", item.name }, { "path", item.expectedFile.getFullPathName() } }));
    }
    if (files.isEmpty() && plugins.isEmpty())
        return {};

    auto text = TRANS ("The project is open, but some of what it uses is not there. Its clips and plug-ins stay "
                       "silent until the files are back in place and the project is opened again.");
    // A section with no entries is left out with its heading. The separator puts a dash before
    // each later entry, so the first dash is written with the heading.
    if (!files.isEmpty())
        text << "\n\n" << TRANS ("Audio files:") << "\n- " << files.joinIntoString ("\n- ");
    if (!plugins.isEmpty())
        text << "\n\n" << TRANS ("Plug-ins:") << "\n- " << plugins.joinIntoString ("\n- ");
    return text;
}

void showMissingContent (const std::vector<services::MissingContent>& missing)
{
    const auto text = missingContentMessage (missing);
    if (text.isEmpty())
        return;
    auto options = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::WarningIcon)
                       .withTitle (missingContentTitle())
                       .withMessage (text)
                       .withButton (TRANS ("OK"));
    juce::AlertWindow::showAsync (options, nullptr);
}
} // namespace nq::ui
