// The project's life cycle as the window drives it: new, open, save, templates, backups, and the
// unsaved-changes question that comes before anything replaces the open project.

#include "nq/ui/window/ProjectFileFlow.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/project/TemplateService.h"
#include "nq/ui/window/FileChooserSeam.h"
#include "nq/ui/window/MainMenus.h"
#include "nq/ui/window/MenuSeam.h"
#include "nq/ui/window/MissingContentNotice.h"
#include "nq/ui/window/ProjectReading.h"
#include "nq/ui/window/ProjectToolbar.h"

namespace nq::ui
{
namespace
{
// Turns tool bar choices into calls on the project and template services, asking the user wherever
// a step could lose work. Opening runs as a chain: choose the file, check its content, look for a
// lock, settle the open project through closeProjectThen, look for a newer autosave, then open and
// report. New projects and restored backups join that chain at closeProjectThen. Each wait is an
// asynchronous box, chooser or menu, so the rest of the work travels in lambdas that hold a weak
// reference to the flow and copies of the files concerned. Results come back through report,
// reportOpening or fail.
constexpr auto projectPattern = "*.tracktionedit";

// Starting folder of the new, open and restore choosers; Save As starts beside the open project
// instead.
juce::File musicFolder() { return juce::File::getSpecialLocation (juce::File::userMusicDirectory); }

// Date and time without seconds, 24-hour clock.
juce::String shortTime (const juce::File& file)
{
    // The time shown for a backup or autosave is the file's modification time, not one parsed from
    // its name.
    return file.getLastModificationTime().toString (true, true, false, true);
}

// The file browser flags need a kind of selection as well as a mode, so saveMode does not stand
// alone.
int saveDialogFlags() { return juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles; }
} // namespace

// Only references to the services, the tool bar and the owner are kept, so all four must outlive
// the flow. The weak references in the callbacks guard against the flow's own end, not against the
// end of these objects.
ProjectFileFlow::ProjectFileFlow (services::ProjectService& projects, services::TemplateService& templates,
                                  ProjectToolbar& bar, juce::Component& owner, Hooks callbacks)
    : projectService (projects), templateService (templates), toolbar (bar), dialogOwner (owner),
      hooks (std::move (callbacks))
{
}

void ProjectFileFlow::fail (const core::Error& error)
{
    // The hook may be left unset, and calling an empty std::function would throw.
    if (hooks.showFailure)
        hooks.showFailure (error);
}

void ProjectFileFlow::report (const core::Result<void>& result)
{
    // Success stays silent here. Openings go through reportOpening instead, which also has
    // something to tell after a success.
    if (!result)
        fail (result.error());
}

// Common end of the openings and restores. notAvailable is the one error that turns into a
// question, as it can be answered by opening read-only or without a lock; the other errors go to
// the failure box. The file is passed along because that question has to open it again.
void ProjectFileFlow::reportOpening (const core::Result<void>& result, const juce::File& projectFile)
{
    // A project opens even when files or plug-ins it uses are gone; the user hears why at once.
    if (result)
        showMissingContent (projectService.findMissingContent());
    else if (result.error().code == core::ErrorCode::notAvailable)
        askAboutUnlockableProject (projectFile, result.error());
    else
        fail (result.error());
}

void ProjectFileFlow::askWithCancel (juce::MessageBoxIconType icon, const juce::String& title,
                                     const juce::String& message, const juce::String& firstChoice,
                                     const juce::String& secondChoice, std::function<void (int choice)> onChoice)
{
    // The order of the buttons fixes the numbers the callers compare with, so Cancel has to stay
    // last to keep the answer 0.
    auto options = juce::MessageBoxOptions()
                       .withIconType (icon)
                       .withTitle (title)
                       .withMessage (message)
                       .withButton (firstChoice)
                       .withButton (secondChoice)
                       .withButton (TRANS ("Cancel"));
    // The three buttons answer 1, 2 and 0: the last one also stands for closing the box.
    juce::AlertWindow::showAsync (
        options,
        [safe = juce::WeakReference<ProjectFileFlow> (this), onChoice = std::move (onChoice)] (int answer)
        {
            // Because of this test, callers may use their own weak reference unchecked in the
            // direct body of onChoice. Work they hand on to closeProjectThen or another box runs
            // later and has to test it again.
            if (safe != nullptr && answer != 0)
                onChoice (answer);
        });
}

// Gate in front of everything that replaces the open project. `then` runs with the old project
// already closed, either at once, when nothing is modified, or after one or two questions. Callers
// must therefore capture by value what they need and finish their own checks before calling.
void ProjectFileFlow::closeProjectThen (std::function<void()> then)
{
    auto& project = projectService;
    if (!project.isModified())
    {
        // Nothing would be lost, so the project closes without a question and `then` runs before
        // this method returns.
        project.closeProject();
        if (then)
            then();
        return;
    }

    const auto text = plugins::i18n::format (TRANS ("The project \"{name}\" has unsaved changes. Save first?"),
                                             { { "name", project.getProjectName() } });
    askWithCancel (juce::MessageBoxIconType::QuestionIcon, TRANS ("Unsaved changes"), text, TRANS ("Save"),
                   TRANS ("Don't save"),
                   [safe = juce::WeakReference<ProjectFileFlow> (this), then = std::move (then)] (int answer)
                   {
                       // Shared ending of both answers. `then` is copied, not moved, because the
                       // captures of a lambda that is not mutable are const. The weak reference is
                       // tested inside because saveThen may put up a question of its own and run
                       // this much later.
                       auto closeThen = [safe, then]
                       {
                           if (safe == nullptr)
                               return;
                           safe->projectService.closeProject();
                           if (then)
                               then();
                       };
                       // Saving passes the closing on as the follow-up of saveThen, so a failed or
                       // cancelled save leaves the project open with its changes. The other choice
                       // closes straight away and drops them.
                       if (answer == 1)
                           safe->saveThen (std::move (closeThen));
                       else
                           closeThen();
                   });
}

// Asks for the location first and for the fate of the open project second, so cancelling the
// chooser leaves that project untouched.
void ProjectFileFlow::newProject (const juce::File& templateFile)
{
    FileChooserRequest request { TRANS ("New project: name and location"), musicFolder(), projectPattern,
                                 saveDialogFlags() };
    chooseFiles (request,
                 [safe = juce::WeakReference<ProjectFileFlow> (this), templateFile] (juce::Array<juce::File> files)
                 {
                     if (safe == nullptr || files.isEmpty())
                         return;
                     const auto chosen = files.getFirst();
                     // From here on the old project is closed before the new one is created; if
                     // the creation fails, the error is shown with the old project already gone.
                     safe->closeProjectThen (
                         [safe, chosen, templateFile]
                         {
                             if (safe == nullptr)
                                 return;
                             auto& project = safe->projectService;
                             // The chosen path is split into a folder and a name:
                             // Music/Song.tracktionedit gives the location Music and the name
                             // Song. The service gets both and not the path itself.
                             const auto location = chosen.getParentDirectory();
                             const auto name = chosen.getFileNameWithoutExtension();
                             safe->report (templateFile == juce::File()
                                               ? project.createProject (location, name)
                                               : project.createProjectFromTemplate (location, name, templateFile));
                         });
                 });
}

// Only picks the file; openProjectFile does the checks, so a chosen file and a recent one take the
// same way. An empty answer from the chooser does nothing.
void ProjectFileFlow::openProject()
{
    FileChooserRequest request { TRANS ("Open project"), musicFolder(), projectPattern };
    chooseFiles (request,
                 [safe = juce::WeakReference<ProjectFileFlow> (this)] (juce::Array<juce::File> files)
                 {
                     if (safe != nullptr && !files.isEmpty())
                         safe->openProjectFile (files.getFirst());
                 });
}

void ProjectFileFlow::openProjectFile (const juce::File& projectFile)
{
    // A file of exactly the limit already counts as large. A missing file has size 0 in JUCE, so
    // it takes the direct way and is judged by the check there.
    if (projectFile.getSize() >= largeProjectBytes)
    {
        // Check and content arrive together in `read`, so the opening can use the state without
        // reading the file a second time. The open project stays in place in the meantime, and the
        // flow may be gone when the answer comes.
        readProjectInBackground (projectFile,
                                 [safe = juce::WeakReference<ProjectFileFlow> (this),
                                  projectFile] (services::ProjectService::ReadProjectFile read)
                                 {
                                     if (safe != nullptr)
                                         safe->openReadProject (projectFile, std::move (read));
                                 });
        return;
    }
    // Small enough to check here; the opening reads it again.
    openReadProject (projectFile, { services::ProjectService::checkProjectFile (projectFile), juce::ValueTree() });
}

// Both ways of reading meet here. The order matters: content, read error and lock are settled
// while the old project is still open, and only then does closeProjectThen run. Moving a check
// behind it would close the user's project for a file that then does not open.
void ProjectFileFlow::openReadProject (const juce::File& projectFile, services::ProjectService::ReadProjectFile read)
{
    // A file that cannot be opened must not cost the open project.
    if (!read.check)
    {
        offerReadableBackups (projectFile, read.check.error());
        return;
    }
    // The check passed but the content could not be read, for which no backup is offered; the
    // error goes straight to the report.
    if (!read.state)
    {
        reportOpening (std::unexpected (read.state.error()), projectFile);
        return;
    }
    // Asked before closing, so that Cancel in the question about the lock keeps the current
    // project open.
    if (const auto holder = projectService.findLockHolder (projectFile))
    {
        askAboutLockedProject (projectFile, *holder);
        return;
    }
    // The state is captured by value because `read` ends with this call while the unsaved-changes
    // question may still be open. Copying a ValueTree copies a handle to shared data, not the tree
    // itself.
    closeProjectThen (
        [safe = juce::WeakReference<ProjectFileFlow> (this), projectFile, state = *read.state]
        {
            if (safe == nullptr)
                return;
            auto& project = safe->projectService;
            // Looked up only now, after any question about the old project, so the answer is
            // current when the opening starts.
            const auto autosave = services::ProjectService::findNewerAutosave (projectFile);
            if (!autosave)
            {
                safe->reportOpening (project.openProject (projectFile, state), projectFile);
                return;
            }

            const auto text = plugins::i18n::format (
                TRANS ("The project was not closed properly. There is an automatic backup "
                       "from {time}, newer than the saved "
                       "version.\n\nThe saved version is kept in the Backups folder in any case."),
                { { "time", shortTime (*autosave) } });
            // There is no Cancel here, since the previous project is closed by now. With two
            // buttons the first answers 1 and the second 0.
            auto options = juce::MessageBoxOptions()
                               .withIconType (juce::MessageBoxIconType::WarningIcon)
                               .withTitle (TRANS ("Restore?"))
                               .withMessage (text)
                               .withButton (TRANS ("Restore backup"))
                               .withButton (TRANS ("Open saved version"));
            // The autosave's path is captured by value, because the optional it came from ends
            // with the surrounding lambda.
            juce::AlertWindow::showAsync (
                options,
                [safe, projectFile, autosaveFile = *autosave] (int answer)
                {
                    if (safe == nullptr)
                        return;
                    auto& projectService = safe->projectService;
                    // Only 1 restores. Any other answer, closing the box included, opens the saved
                    // version, so dismissing the question still leads to an open project.
                    if (answer == 1)
                    {
                        safe->reportOpening (projectService.restoreBackup (projectFile, autosaveFile), projectFile);
                        return;
                    }
                    // Kept in the Backups folder, so the question does not come back on the next opening.
                    services::ProjectService::archiveAutosave (projectFile);
                    // Opens without the state read earlier, so the service reads the file itself.
                    safe->reportOpening (projectService.openProject (projectFile), projectFile);
                });
        });
}

void ProjectFileFlow::openRecentProject (int itemId)
{
    const auto recent = projectService.getRecentProjects();
    // Menu ids start at 2000, as set in addRecentProjectsTo. With three recent projects, 2002
    // gives index 2 and opens the last one, while 2003 gives index 3, is out of range and does
    // nothing.
    const int index = itemId - 2000;
    if (juce::isPositiveAndBelow (index, recent.size()))
        openProjectFile (recent[index]);
}

// The empty function means nothing follows the save; the question about changes on disk still
// applies.
void ProjectFileFlow::saveProject() { saveThen ({}); }

void ProjectFileFlow::saveProjectAs()
{
    auto& project = projectService;
    if (!project.hasProject())
        return;
    const auto name = plugins::i18n::format (TRANS ("{name} copy"), { { "name", project.getProjectName() } });
    // The suggestion lies next to the project's folder, not inside it: for the folder Music/Song
    // of a project named Song, it is \"Song copy.tracktionedit\" in Music.
    const auto initial = project.getProjectFolder().getParentDirectory().getChildFile (name + ".tracktionedit");
    FileChooserRequest request { TRANS ("Save as: new project name and location"), initial, projectPattern,
                                 saveDialogFlags() };
    chooseFiles (request,
                 [safe = juce::WeakReference<ProjectFileFlow> (this)] (juce::Array<juce::File> files)
                 {
                     if (safe == nullptr || files.isEmpty())
                         return;
                     const auto chosen = files.getFirst();
                     // Unlike new and open, this does not go through closeProjectThen: the current
                     // content is what gets saved, so there are no changes to ask about. Folder
                     // and name are split from the chosen path as for a new project.
                     const auto saved = safe->projectService.saveProjectAs (chosen.getParentDirectory(),
                                                                            chosen.getFileNameWithoutExtension());
                     // the user who stopped the copy needs no box telling so
                     if (safe != nullptr && !saved && saved.error().code != core::ErrorCode::cancelled)
                         safe->report (saved);
                     else if (safe != nullptr && saved)
                         safe->reportAudioNotCopied();
                 });
}

// Works on the open project and leaves it open. The dialog runs modally but asynchronously, so the
// saving happens in its callback.
void ProjectFileFlow::saveAsTemplate()
{
    auto& project = projectService;
    if (!project.hasProject())
        return;
    // Held by a plain pointer because the `true` at the end of enterModalState hands its deletion
    // to JUCE. That deletion comes after the callback, so the callback can still read the text
    // field.
    auto* dialog =
        new juce::AlertWindow (TRANS ("Save as template"),
                               TRANS ("Tracks, instruments, effects, routing, tempo and settings go into the "
                                      "template, audio clips do not. A template with the same name is replaced."),
                               juce::MessageBoxIconType::NoIcon, &dialogOwner);
    // The first argument is the key under which the callback reads the text back, not a label;
    // both places must use the same word.
    dialog->addTextEditor ("name", project.getProjectName(), TRANS ("Name"));
    dialog->addButton (TRANS ("Save"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton (TRANS ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialog->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [safe = juce::WeakReference<ProjectFileFlow> (this), dialog] (int answer)
                                 {
                                     // Escape and the Cancel button answer 0, and only 1, from
                                     // Save or Return, goes on.
                                     if (safe == nullptr || answer != 1)
                                         return;
                                     const auto name = dialog->getTextEditorContents ("name");
                                     if (auto saved = safe->templateService.saveAsTemplate (name); !saved)
                                         safe->fail (saved.error());
                                 }),
                             true);
}

// With a project open its own backups are offered at once; without one there is no file to look
// them up for, so the user picks one first.
void ProjectFileFlow::restoreBackup()
{
    auto& project = projectService;
    if (!project.hasProject())
    {
        chooseBackupToRestore();
        return;
    }
    const auto editFile = project.getEditFile();
    restoreBackupOf (editFile, services::ProjectService::getBackups (editFile));
}

// Shared by the open project, a damaged file and a project picked in the chooser. The file to
// restore into is therefore passed in and need not be the open project.
void ProjectFileFlow::restoreBackupOf (const juce::File& editFile, const juce::Array<juce::File>& backups)
{
    if (backups.isEmpty())
    {
        juce::AlertWindow::showMessageBoxAsync (
            juce::MessageBoxIconType::InfoIcon, TRANS ("Backups"),
            TRANS ("This project has no backups yet. Every save with changes creates one."));
        return;
    }

    juce::PopupMenu menu;
    menu.addSectionHeader (TRANS ("Choose backup (the current version is kept as a backup)"));
    // Ids start at 1 because a PopupMenu answers 0 when it is dismissed.
    for (int i = 0; i < backups.size(); ++i)
        menu.addItem (i + 1, shortTime (backups[i]) + "   " + backups[i].getFileNameWithoutExtension());
    // The list is captured by value, so the answer refers to the entries that were shown even if
    // the folder changes meanwhile.
    showMenu (menu, juce::PopupMenu::Options().withTargetComponent (&toolbar.recentButton),
              [safe = juce::WeakReference<ProjectFileFlow> (this), editFile, backups] (int answer)
              {
                  // The id is turned back into an index: 3 means backups[2], and a dismissed menu
                  // gives -1, which the range test rejects.
                  if (safe == nullptr || !juce::isPositiveAndBelow (answer - 1, backups.size()))
                      return;
                  const auto backup = backups[answer - 1];
                  // The question about unsaved changes comes after the choice, so leaving the menu
                  // costs nothing. The backup is then restored with no project open.
                  safe->closeProjectThen (
                      [safe, editFile, backup]
                      {
                          if (safe != nullptr)
                              safe->reportOpening (safe->projectService.restoreBackup (editFile, backup), editFile);
                      });
              });
}

// Two ranges of ids share this menu: fixed items below 3000, which go to the window's hook, and
// templates from 3000 up, which are handled here. A new fixed item has to stay below 3000.
void ProjectFileFlow::showNewMenu()
{
    const auto templates = templateService.getTemplates();
    juce::PopupMenu menu;
    menu.addItem (9, TRANS ("Empty project..."));
    if (!templates.isEmpty())
    {
        menu.addSectionHeader (TRANS ("From template"));
        for (int i = 0; i < templates.size(); ++i)
            menu.addItem (3000 + i, templates[i].getFileNameWithoutExtension());
    }
    menu.addSeparator();
    // Shown but disabled while no project is open.
    menu.addItem (7, TRANS ("Save current project as template..."), projectService.hasProject());
    menu.addItem (8, TRANS ("Open templates folder (rename, delete)"));
    showMenu (menu, juce::PopupMenu::Options().withTargetComponent (&toolbar.newButton),
              [safe = juce::WeakReference<ProjectFileFlow> (this), templates] (int answer)
              {
                  if (safe == nullptr || answer == 0)
                      return;
                  // The window performs the fixed items, \"Empty project...\" included; without a
                  // hook they do nothing.
                  if (answer < 3000)
                  {
                      if (safe->hooks.performMenuItem)
                          safe->hooks.performMenuItem (answer);
                  }
                  else if (juce::isPositiveAndBelow (answer - 3000, templates.size()))
                      // The captured file, also when it went meanwhile: the service says so.
                      safe->newProject (templates[answer - 3000]);
              });
}

// Here the fixed item is handled by the flow itself and not by the hook. Ids of 2000 and more are
// passed on unchanged, and openRecentProject turns them into an index. A dismissed menu answers 0
// and matches neither branch.
void ProjectFileFlow::showRecentMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader (TRANS ("Recently opened"));
    addRecentProjectsTo (menu);
    menu.addSeparator();
    menu.addItem (5, TRANS ("Restore backup..."));
    showMenu (menu, juce::PopupMenu::Options().withTargetComponent (&toolbar.recentButton),
              [safe = juce::WeakReference<ProjectFileFlow> (this)] (int answer)
              {
                  if (safe == nullptr)
                      return;
                  if (answer == 5)
                      safe->restoreBackup();
                  else if (answer >= 2000)
                      safe->openRecentProject (answer);
              });
}

void ProjectFileFlow::addRecentProjectsTo (juce::PopupMenu& menu)
{
    const auto recent = projectService.getRecentProjects();
    if (recent.isEmpty())
    {
        // The placeholder is disabled and cannot be chosen. It still needs an id other than 0,
        // which PopupMenu keeps for a dismissed menu.
        menu.addItem (-1, TRANS ("No projects yet"), false);
        return;
    }
    // The path shown is two levels above the file, leaving out the project's own folder:
    // Music/Song/Song.tracktionedit appears as Song with Music in brackets.
    for (int i = 0; i < recent.size(); ++i)
        menu.addItem (2000 + i, recent[i].getFileNameWithoutExtension() + "   (" +
                                    recent[i].getParentDirectory().getParentDirectory().getFullPathName() + ")");
}
} // namespace nq::ui

//==============================================================================
// The questions for projects in use, changed on disk, damaged or copied in part.

namespace nq::ui
{
// Every save in place from this flow comes through here, whether asked for directly or as the
// first half of closing. `then` is the caller's next step and is dropped on failure, on Cancel and
// on \"Save as...\".
void ProjectFileFlow::saveThen (std::function<void()> then)
{
    auto& project = projectService;
    // A read-only project skips the question about overwriting and goes to the plain save, whose
    // error, if there is one, is shown.
    if (project.hasProject() && !project.isReadOnly() && project.isChangedOnDisk())
    {
        const auto text = plugins::i18n::format (
            TRANS ("The project file {path} was changed by another program since it was opened or last saved here.\n\n"
                   "Overwrite those changes with this version, or save this version as a copy?"),
            { { "path", project.getEditFile().getFullPathName() } });
        askWithCancel (
            juce::MessageBoxIconType::WarningIcon, TRANS ("Changed on disk"), text, TRANS ("Overwrite"),
            TRANS ("Save as..."),
            [safe = juce::WeakReference<ProjectFileFlow> (this), then = std::move (then)] (int answer)
            {
                // `then` is left out on purpose of the contract: Save As opens a chooser and
                // returns before anything is saved. If a closing led here, it ends at this point
                // and the project stays open.
                if (answer == 2)
                {
                    safe->saveProjectAs();
                    return;
                }
                // The plain save further down passes no such choice; overwriting is requested only
                // after the user picked it in this box.
                if (auto saved = safe->projectService.saveProject (services::ProjectService::ChangedOnDisk::overwrite);
                    !saved)
                    safe->fail (saved.error());
                else if (then)
                    then();
            });
        return;
    }

    if (auto saved = project.saveProject(); !saved)
        fail (saved.error());
    else if (then)
        then();
}

// `holder` is used only to build the text before the box appears, so the reference need not live
// until the answer. Only the file's path is kept for later.
void ProjectFileFlow::askAboutLockedProject (const juce::File& projectFile, const services::LockHolder& holder)
{
    auto text = plugins::i18n::format (
        TRANS ("The project \"{name}\" is in use by {holder}.\n\nOpen it read-only (it cannot be "
               "saved, Save As works), or as a copy of its own?"),
        { { "name", projectFile.getFileNameWithoutExtension() }, { "holder", holder.describe() } });
    // Whether a program on another computer still runs cannot be seen from here.
    if (holder.onOtherComputer)
        text << "\n\n"
             << plugins::i18n::format (
                    TRANS ("If the project is no longer open on that computer, delete the lock file: {path}"),
                    { { "path", holder.lockFile.getFullPathName() } });
    askWithCancel (juce::MessageBoxIconType::WarningIcon, TRANS ("Project in use"), text, TRANS ("Open read-only"),
                   TRANS ("Open as a copy"),
                   [safe = juce::WeakReference<ProjectFileFlow> (this), projectFile] (int answer)
                   {
                       // May bring up a second question, about unsaved changes; cancelling that
                       // one leaves the old project open and the locked one unopened.
                       safe->closeProjectThen (
                           [safe, projectFile, answer]
                           {
                               if (safe == nullptr)
                                   return;
                               // Both answers start with a read-only opening. For a copy, Save As
                               // follows at once, and if its chooser is cancelled the project
                               // simply stays open read-only.
                               auto opened = safe->projectService.openProjectReadOnly (projectFile);
                               if (!opened)
                                   safe->fail (opened.error());
                               else if (answer == 2)
                                   safe->saveProjectAs();
                           });
                   });
}

void ProjectFileFlow::askAboutUnlockableProject (const juce::File& projectFile, const core::Error& refusal)
{
    // The open project was closed for this one already: the answer opens it or nothing.
    askWithCancel (juce::MessageBoxIconType::WarningIcon, TRANS ("Project cannot be locked"),
                   juce::String::fromUTF8 (refusal.message.c_str()), TRANS ("Open read-only"), TRANS ("Open anyway"),
                   [safe = juce::WeakReference<ProjectFileFlow> (this), projectFile] (int answer)
                   {
                       auto& project = safe->projectService;
                       // The result goes back through reportOpening, so content missing from the
                       // project is reported after this detour too.
                       safe->reportOpening (
                           answer == 1
                               ? project.openProjectReadOnly (projectFile)
                               : project.openProject (projectFile, services::ProjectService::LockFailure::openUnlocked),
                           projectFile);
                   });
}

void ProjectFileFlow::offerReadableBackups (const juce::File& projectFile, const core::Error& refusal)
{
    // Backups are searched for only when the content was refused and the file is there. For other
    // errors, or a file that is gone, the list stays empty and the plain error is shown.
    const auto backups = refusal.code == core::ErrorCode::unsupportedContent && projectFile.existsAsFile()
                             ? services::ProjectService::findReadableBackups (projectFile)
                             : juce::Array<juce::File>();
    if (backups.isEmpty())
    {
        fail (refusal);
        return;
    }

    // The service's message is UTF-8 text and is converted explicitly, because a juce::String
    // built from a plain char pointer expects ASCII.
    const auto text =
        juce::String::fromUTF8 (refusal.message.c_str()) + "\n\n" +
        plugins::i18n::format (TRANS ("A readable backup from {time} exists. Restore it? The damaged file is kept "
                                      "in the Backups folder."),
                               { { "time", shortTime (backups.getFirst()) } });
    askWithCancel (juce::MessageBoxIconType::WarningIcon, TRANS ("Damaged project"), text,
                   TRANS ("Restore newest backup"), TRANS ("Choose backup..."),
                   [safe = juce::WeakReference<ProjectFileFlow> (this), projectFile, backups] (int answer)
                   {
                       // The menu gets the list already found, so it offers just the backups that
                       // can be read.
                       if (answer == 2)
                       {
                           safe->restoreBackupOf (projectFile, backups);
                           return;
                       }
                       // The first entry is taken as the newest, both here and for the time in the
                       // question, so the list has to arrive newest first.
                       const auto newest = backups.getFirst();
                       safe->closeProjectThen (
                           [safe, projectFile, newest]
                           {
                               if (safe != nullptr)
                                   safe->reportOpening (safe->projectService.restoreBackup (projectFile, newest),
                                                        projectFile);
                           });
                   });
}

// Accepts either kind of file: a backup is restored directly into the project it belongs to, while
// any other file is treated as a project whose backups are then listed.
void ProjectFileFlow::chooseBackupToRestore()
{
    FileChooserRequest request { TRANS ("Restore backup: choose a backup or a project"), musicFolder(),
                                 projectPattern };
    chooseFiles (request,
                 [safe = juce::WeakReference<ProjectFileFlow> (this)] (juce::Array<juce::File> files)
                 {
                     if (safe == nullptr || files.isEmpty())
                         return;
                     const auto chosen = files.getFirst();
                     if (const auto project = services::ProjectService::projectOfBackup (chosen))
                     {
                         safe->closeProjectThen (
                             [safe, project = *project, chosen]
                             {
                                 if (safe != nullptr)
                                     safe->reportOpening (safe->projectService.restoreBackup (project, chosen),
                                                          project);
                             });
                         return;
                     }
                     // If the chosen file has no backups, restoreBackupOf says so in a box and
                     // nothing is closed.
                     safe->restoreBackupOf (chosen, services::ProjectService::getBackups (chosen));
                 });
}

void ProjectFileFlow::reportAudioNotCopied()
{
    // Taken as a local list because it is shortened below for display.
    auto files = projectService.getAudioNotCopied();
    if (files.isEmpty())
        return;
    constexpr int listed = 12;
    // Keeps the box to a readable length. With 15 files `more` is 3: the last three are removed
    // and one line counting them is added, 13 lines in all. With 12 files `more` is 0 and the full
    // list is shown.
    const int more = files.size() - listed;
    if (more > 0)
    {
        files.removeRange (listed, more);
        files.add (plugins::i18n::format (TRANS ("... and {count} more"), { { "count", juce::String (more) } }));
    }
    juce::AlertWindow::showMessageBoxAsync (
        juce::MessageBoxIconType::WarningIcon, TRANS ("Save as"),
        plugins::i18n::format (TRANS ("The project was saved as a copy, but these audio files "
                                      "could not be copied, so their clips are silent in "
                                      "the copy:\n\n{files}"),
                               { { "files", files.joinIntoString ("\n") } }));
}
} // namespace nq::ui
