#pragma once

#include "nq/core/Error.h"
#include "nq/services/project/ProjectService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nq::services
{
class ProjectService;
class TemplateService;
struct LockHolder;
} // namespace nq::services

namespace nq::ui
{
class ProjectToolbar;

/** The project's life cycle as the main window drives it: new (empty or from a template), open,
    open recent, save, save as, save as template, restore a backup, and the unsaved-changes
    question that comes before anything replaces the open project. Dialogs, menus and questions
    answer asynchronously through weak references, so an answer after the window is gone is
    dropped. Failures go to the window's error box. Message thread. */
class ProjectFileFlow
{
public:
    struct Hooks
    {
        /** Shows a failure; a cancelled operation is expected to show nothing. */
        std::function<void (const core::Error&)> showFailure;
        /** Performs a fixed menu item chosen from the New menu. */
        std::function<void (int itemId)> performMenuItem;
    };

    /** The menus open at the tool bar's New and Recent buttons; the template dialog is modal to
        `dialogOwner`. */
    ProjectFileFlow (services::ProjectService&, services::TemplateService&, ProjectToolbar&,
                     juce::Component& dialogOwner, Hooks);

    /** Closes the open project, asking first about unsaved changes, then runs `then`; a
        cancelled question or a failing save drops `then`. */
    void closeProjectThen (std::function<void()> then);
    /** A new project: empty for the empty file, else from that template. */
    void newProject (const juce::File& templateFile);
    void openProject();
    /** Checks the file, then opens it after the unsaved-changes question; a large file is read
        on a worker behind a progress window, so the question and the opening come later. */
    void openProjectFile (const juce::File& projectFile);
    /** The recent project of the menu item id (2000 and up); others do nothing. */
    void openRecentProject (int itemId);
    void saveProject();
    /** Saves, asking first when the file was changed on disk by someone else (overwrite, save
        as, cancel); runs `then` only after a save in place succeeded. */
    void saveThen (std::function<void()> then);
    void saveProjectAs();
    void saveAsTemplate();
    /** The open project's backups to choose from; without a project, a backup or project is
        chosen first. */
    void restoreBackup();
    void showNewMenu();
    void showRecentMenu();

private:
    /** The rest of openProjectFile once the file is read: a state that is not valid is read by the
        opening itself. */
    void openReadProject (const juce::File& projectFile, services::ProjectService::ReadProjectFile read);
    // The questions for projects in use, changed on disk, damaged or copied in part.
    void askAboutLockedProject (const juce::File& projectFile, const services::LockHolder& holder);
    /** For a project whose lock file could not be written: open it read-only, anyway, or not at all. */
    void askAboutUnlockableProject (const juce::File& projectFile, const core::Error& refusal);
    /** For a project refused as damaged: its newest readable backup is offered, else the error shows. */
    void offerReadableBackups (const juce::File& projectFile, const core::Error& refusal);
    void restoreBackupOf (const juce::File& editFile, const juce::Array<juce::File>& backups);
    void chooseBackupToRestore();
    void reportAudioNotCopied();

    /** Asks with two choices and Cancel; `onChoice` hears 1 or 2, and nothing when the question is
        cancelled or closed or the flow is gone by then. */
    void askWithCancel (juce::MessageBoxIconType, const juce::String& title, const juce::String& message,
                        const juce::String& firstChoice, const juce::String& secondChoice,
                        std::function<void (int choice)> onChoice);
    void fail (const core::Error&);
    void report (const core::Result<void>&);
    /** Reports a failed opening of the file (asking on a lock that could not be written), or
        tells what the opened project misses. */
    void reportOpening (const core::Result<void>&, const juce::File& projectFile);
    void addRecentProjectsTo (juce::PopupMenu&);

    services::ProjectService& projectService;
    services::TemplateService& templateService;
    ProjectToolbar& toolbar;
    juce::Component& dialogOwner;
    Hooks hooks;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ProjectFileFlow)
    JUCE_DECLARE_NON_COPYABLE (ProjectFileFlow)
};
} // namespace nq::ui
