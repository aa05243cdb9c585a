// Files in and out of the window: import into the arrangement, the export dialog, and the
// diagnostic report.

#include "nq/ui/window/ProjectComponent.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/services/DiagnosticsService.h"
#include "nq/services/project/ProjectService.h"
#include "nq/ui/arrange/ArrangeDrops.h"
#include "nq/ui/dialogs/ExportDialog.h"
#include "nq/ui/window/FileChooserSeam.h"

namespace nq::ui
{
// Files reach the arrangement, and reports leave the program, through asynchronous choosers: a
// method sets up a request and returns, and the rest happens in the callback once the user has
// answered. The chooser callbacks test a weak reference first, because the window may have closed
// meanwhile, and take an empty list as a cancelled dialog. The tempo question differs in that its
// answer is passed on without touching the window. The mixdown has a dialog of its own and is only
// checked for an open project here.
juce::File diagnosticReportTarget (const juce::File& chosen, const juce::File& confirmed)
{
    // withFileExtension replaces an existing extension, so "report.txt" becomes "report.zip", a
    // name the dialog never asked about.
    const auto target = chosen.withFileExtension (".zip");
    // The dialog warned only about the name it showed: a different file that the new extension
    // lands on is never replaced unasked.
    if (target != confirmed && target.exists())
        return target.getNonexistentSibling();
    // Reached when the name is free or is the very one the user confirmed. Choosing "report.zip"
    // therefore overwrites it as agreed, while "report.txt" beside an existing "report.zip" has
    // already been given a new sibling name.
    return target;
}

int importChooserFlags (bool platformDialog)
{
    const int flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    // The framework's own dialog makes its file field read-only when several files may be
    // chosen; a path typed there must work, as in the Open dialog, so it chooses one file.
    return platformDialog ? flags | juce::FileBrowserComponent::canSelectMultipleItems : flags;
}

void ProjectComponent::importAudioFile()
{
    // A remembered folder that was deleted or unmounted, or one never set, fails isDirectory, and
    // the user's music folder takes its place.
    const auto start = lastImportFolder.isDirectory() ? lastImportFolder
                                                      : juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    FileChooserRequest request { TRANS ("Import audio or MIDI file"), start, ArrangeDrops::importPatterns(),
                                 importChooserFlags (juce::FileChooser::isPlatformDialogAvailable()) };
    chooseFiles (request,
                 [safe = juce::WeakReference<ProjectComponent> (this)] (juce::Array<juce::File> files)
                 {
                     if (safe == nullptr || files.isEmpty())
                         return;
                     // Remembered only after a real choice, so cancelling keeps the earlier
                     // folder. The list is known not to be empty here, which getFirst depends on.
                     safe->lastImportFolder = files.getFirst().getParentDirectory();
                     juce::StringArray paths;
                     for (const auto& file : files)
                         paths.add (file.getFullPathName());
                     safe->arrangeView.importFilesAtPlayhead (paths);
                 });
}

// Returns at once; the decision arrives later through reply. The tempo is shown with one decimal,
// so 119.96 appears as 120.0.
void ProjectComponent::askMidiTempo (const juce::String& fileName, double bpm, std::function<void (bool)> reply)
{
    const auto text = plugins::i18n::format (
        TRANS ("{file} has its own tempo ({bpm} BPM) or a different time signature. Adopt it in the project?\n\n"
               "Adopting replaces tempo and time signature from the insert position. Keeping places the notes in "
               "beats at the current tempo."),
        { { "file", fileName }, { "bpm", juce::String (bpm, 1) } });
    auto options = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::QuestionIcon)
                       .withTitle (TRANS ("MIDI file with its own tempo"))
                       .withMessage (text)
                       .withButton (TRANS ("Adopt tempo"))
                       .withButton (TRANS ("Keep project tempo"));
    // The reply is the arrangement's, which outlives no window: it runs even when we are gone.
    juce::AlertWindow::showAsync (options,
                                  [reply = std::move (reply)] (int answer)
                                  {
                                      // The first button added answers 1, so "Adopt tempo" must
                                      // stay first; any other answer, including closing the box
                                      // with Escape, means keeping the project tempo. Calling an
                                      // empty std::function would throw, hence the test.
                                      if (reply)
                                          reply (answer == 1);
                                  });
}

void ProjectComponent::exportMixdown()
{
    // The check comes before the dialog is built, so export never opens without a project.
    if (!services.projectService.hasProject())
    {
        showError (TRANS ("No project open."));
        return;
    }
    ExportDialog::show (
        { services.exportService, services.projectService, services.projectSettingsService, services.trackService });
}

void ProjectComponent::exportDiagnostics()
{
    // The name is only precise to the minute, so two reports in the same minute suggest the same
    // file; the overwrite warning set below then asks the user.
    const auto name = "NQ-Diagnose " + juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H-%M") + ".zip";
    const auto initial = juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile (name);
    FileChooserRequest request { TRANS ("Save diagnostic report"), initial, "*.zip",
                                 juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                                     juce::FileBrowserComponent::warnAboutOverwriting };
    chooseFiles (
        request,
        [safe = juce::WeakReference<ProjectComponent> (this)] (juce::Array<juce::File> files)
        {
            if (safe == nullptr || files.isEmpty())
                return;
            const auto chosen = files.getFirst();
            // The dialog asked about overwriting the chosen name only.
            const auto target = diagnosticReportTarget (chosen, chosen);
            juce::String version;
            // Without a JUCE application instance the version stays empty and the report is still
            // written.
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                version = app->getApplicationVersion();
            // A failed export shows its error and leaves, so the "Saved to" box appears only once
            // the report has been written.
            if (auto written = safe->services.diagnosticsService.exportReport (target, version); !written)
            {
                safe->showFailure (written.error());
                return;
            }
            // The message names target, not chosen, because the extension or a new sibling name
            // may have changed where the report went.
            const auto text = plugins::i18n::format (
                TRANS ("Saved to\n{file}\n\nContains a system description, the latest logs and hang or crash reports. "
                       "Nothing is sent automatically."),
                { { "file", target.getFullPathName() } });
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, TRANS ("Diagnostic report"),
                                                    text);
        });
}
} // namespace nq::ui
