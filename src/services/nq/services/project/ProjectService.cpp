/*
 * Holds the one open project and moves it through its life: `setEdit` closes the previous project,
 * takes over the edit with its file and lock, and prepares it for playback; `closeProject` undoes
 * this in a fixed order. A null `edit` means that no project is open, and the undo methods then do
 * nothing or report nothing. Listeners are told at both ends, so replacing a project notifies them
 * twice, first with none open.
 */
#include "nq/services/project/ProjectService.h"

#include "nq/services/ServiceError.h"

#include "nq/engine/EngineContext.h"
#include "nq/te/model/Edit.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/playback/TransportControl.h"

#include <algorithm>

namespace nq::services
{
core::Result<void> checkProjectName (const juce::String& name)
{
    // Trimmed for this test alone: "   " is refused, while " Song " passes with its spaces.
    if (name.trim().isEmpty())
        return serviceError (core::ErrorCode::invalidRequest, "The project name must not be empty.");

    // The name becomes a folder beside others: a path in it would move or break the project.
    if (name.containsChar ('/') || name.containsChar (0) || name == "." || name == "..")
        return serviceError (core::ErrorCode::invalidRequest, "The project name must be a plain folder name.");

    return {};
}

ProjectService::ProjectService (engine::EngineContext& context) : engineContext (context) {}

ProjectService::~ProjectService() { closeProject(); }

bool ProjectService::isModified() const { return edit != nullptr && edit->hasChangedSinceSaved(); }

void ProjectService::setEdit (std::unique_ptr<te::Edit> newEdit, const juce::File& newEditFile, Access access)
{
    // Must run before the new members are set, since it releases `lock` and clears `editFile` and
    // `readOnlyReason`. The new lock waits in `access` meanwhile. `newEdit` must not be null; it
    // is dereferenced below.
    closeProject();

    edit = std::move (newEdit);
    editFile = newEditFile;
    lock = std::move (access.lock);
    readOnlyReason = access.readOnlyReason;
    rememberFileOnDisk();
    engineContext.setFocusedEdit (edit.get());
    attachProject (*edit, editFile);

    // Freeze files of older versions lay in "Audio" itself; they belong in the cache folder.
    const auto audioFolder = getProjectFolder().getChildFile ("Audio");
    // Created on demand in the loop, so a project without old freeze files gets no cache folder
    // from this step.
    const auto cacheFolder = audioFolder.getChildFile ("Cache");
    if (!isReadOnly())
        for (const auto& freezeFile : audioFolder.findChildFiles (juce::File::findFiles, false, "*.freeze"))
            if (cacheFolder.createDirectory().wasOk())
                freezeFile.moveFileTo (cacheFolder.getChildFile (freezeFile.getFileName()));

    edit->setTempDirectory (cacheFolder);
    edit->getSceneList();
    edit->playInStopEnabled = true;
    edit->getTransport().ensureContextAllocated (false);

    // The set-up above is no user change: a project starts unmodified with an empty history.
    edit->getUndoManager().clearUndoHistory();
    edit->resetChangedStatus();

    // Recorded and announced last, so listeners find the project fully set up and unmodified.
    addToRecentProjects (editFile);
    notifyProjectChanged();
}

void ProjectService::attachProject (te::Edit& openedEdit, const juce::File& openedEditFile)
{
    auto& manager = engineContext.getEngine().getProjectManager();
    const auto folder = openedEditFile.getParentDirectory();

    projectEntry = manager.getProject (folder);
    if (projectEntry == nullptr)
        projectEntry = manager.addProjectToList (folder);
    // Not fatal: the edit stays open without a project entry, and `registerProjectFile` then does
    // nothing.
    if (projectEntry == nullptr)
    {
        juce::Logger::writeToLog (
            juce::String::fromUTF8 ("Projektordner konnte nicht als Tracktion-Projekt geöffnet werden: ") +
            folder.getFullPathName());
        return;
    }

    // An id of 0 is taken as none assigned yet. The new one is saved at once, so the next opening
    // finds it.
    if (projectEntry->getProjectID() == 0)
    {
        projectEntry->createNewProjectID();
        projectEntry->save();
    }

    if (auto item = projectEntry->createNewItem (openedEditFile, "edit", openedEditFile.getFileNameWithoutExtension(),
                                                 {}, te::ProjectItem::Category::edit, true))
        openedEdit.setProjectItemRef (item->getID());
}

void ProjectService::registerProjectFile (const juce::File& file)
{
    if (projectEntry != nullptr && file.existsAsFile())
        projectEntry->createNewItem (file, "wave", file.getFileNameWithoutExtension(), {},
                                     te::ProjectItem::Category::imported, false);
}

void ProjectService::closeProject()
{
    if (edit == nullptr)
        return;

    // With `edit` already null, listeners called below see no open project, while the old edit
    // stays alive until its transport has been stopped. The autosave path comes from `editFile`,
    // so that is reset after the deletion.
    auto oldEdit = std::move (edit);
    // A read-only project's autosave file, if any, is its holder's.
    if (!isReadOnly())
        autosaveFileFor (editFile).deleteFile();
    lock.release();
    readOnlyReason.clear();
    editFile = juce::File();
    engineContext.setFocusedEdit (nullptr);
    notifyProjectChanged();

    oldEdit->getTransport().stop (false, false, true);
    oldEdit.reset();

    // The engine keeps its project list for its lifetime; the entry only has to be let go.
    projectEntry = nullptr;
}

void ProjectService::beginUndoStep (const juce::String& name)
{
    if (edit != nullptr)
        edit->getUndoManager().beginNewTransaction (name);
}

bool ProjectService::undo() { return edit != nullptr && edit->getUndoManager().undo(); }

bool ProjectService::redo() { return edit != nullptr && edit->getUndoManager().redo(); }

bool ProjectService::canUndo() const { return edit != nullptr && edit->getUndoManager().canUndo(); }

bool ProjectService::canRedo() const { return edit != nullptr && edit->getUndoManager().canRedo(); }

// `stepIndex` is the number of steps that remain applied, 0 being the state before the first. With
// 5 undo and 2 redo steps, 3 undoes twice and 9 is clamped to 7, which redoes twice.
void ProjectService::jumpToUndoStep (int stepIndex)
{
    if (edit == nullptr)
        return;

    auto& undoManager = edit->getUndoManager();
    int applied = undoManager.getUndoDescriptions().size();
    const int total = applied + undoManager.getRedoDescriptions().size();
    const int target = std::clamp (stepIndex, 0, total);

    // A refused undo or redo ends its loop, so a count that does not match the manager's cannot
    // make it run forever.
    while (applied > target && undoManager.undo())
        --applied;
    while (applied < target && undoManager.redo())
        ++applied;
}

UndoHistory ProjectService::getUndoHistory() const
{
    UndoHistory history;
    if (edit == nullptr)
        return history;

    // The manager is reached through a non-const call, but is only read here.
    auto& undoManager = const_cast<te::Edit&> (*edit).getUndoManager();
    const auto shown = [] (const juce::String& name) { return name.isEmpty() ? TRANS ("Change") : name; };

    const auto undoNames = undoManager.getUndoDescriptions();
    // The undo manager lists the latest step first; walking backwards puts the oldest first. After
    // A, B, C with C undone, it gives B, A, which becomes A, B, followed by the redo step C. Entry
    // i of the joined lists is thus reached with `jumpToUndoStep (i + 1)`.
    for (int i = undoNames.size(); --i >= 0;)
        history.undoSteps.add (shown (undoNames[i]));
    for (const auto& name : undoManager.getRedoDescriptions())
        history.redoSteps.add (shown (name));
    return history;
}

void ProjectService::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (*listener);
}

void ProjectService::removeListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.remove (*listener);
}

void ProjectService::notifyProjectChanged() { listeners.notify(); }
} // namespace nq::services
