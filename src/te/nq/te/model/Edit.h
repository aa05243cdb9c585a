#pragma once

#include <atomic>

#include "nq/te/model/EditItemID.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/core/ProjectItemID.h"
#include "nq/te/core/TimeRange.h"
#include "nq/te/model/UpperLayerPtr.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

namespace nq::te
{
class EngineBase;
class Track;
class AudioTrack;
class FolderTrack;
class MasterTrack;
class MarkerTrack;
class TrackList;
class TransportPosition;
class TrackInsertPoint;
class TempoSequence;
class PitchSequence;
class AutomationRecordManager;
class MarkerManager;
class ParameterControlMappings;
class ParameterChangeHandler;
class SceneList;
class SelectionManager;
class Clip;
class TransportControl;
class EditInputDevices;
class PluginCache;
class ClipAudioCache;
class RackTypeList;

/** One project's arrangement: a juce::ValueTree that is the whole truth, and the
    objects that view it. Every object (track, clip, tempo point...) is created and
    destroyed from the tree's callbacks, so undo and redo rebuild them. Setters write
    through getUndoManager(). Message thread only. */
class Edit : private juce::ValueTree::Listener
{
public:
    enum EditRole
    {
        forEditing,
        forExamining
    };

    /** Count-in before recording. The service layer offers none, one bar and two bars. */
    enum class CountIn
    {
        none = 0,
        oneBar = 1,
        twoBar = 2,
        oneBeat = 3,
        twoBeat = 4
    };

    /** Wraps an EDIT tree (taken over, normalised without undo) for the given file. */
    Edit (EngineBase& engine, juce::ValueTree editState, EditRole role, const juce::File& editFile);
    ~Edit() override;

    Edit (const Edit&) = delete;
    Edit& operator= (const Edit&) = delete;

    /** A fresh EDIT tree with one tempo of 120, 4/4, C major and a master track. */
    static juce::ValueTree createEmptyState();

    /** Number of audio tracks that createEmptyEdit puts into a new edit. */
    static constexpr int defaultNumberOfAudioTracks = 1;

    /** The engine as the model sees it; above the engine's layers, getEngine (engine/Engine.h)
        gives the whole one, with its devices and plug-in list. */
    EngineBase& engine;
    juce::ValueTree state;
    const EditRole role;

    /** Plays from the stop position to the end instead of stopping (stored as `endToEnd`). */
    juce::CachedValue<bool> playInStopEnabled;

    juce::UndoManager& getUndoManager() noexcept { return undoManager; }
    juce::UndoManager* getUndoManagerPtr() noexcept { return &undoManager; }

    const juce::File& getEditFile() const noexcept { return editFile; }
    void setEditFile (const juce::File& f) { editFile = f; }
    /** The folder relative file references are resolved against: the edit file's folder. */
    juce::File getProjectFolder() const { return editFile.getParentDirectory(); }
    /** Where relative sources are looked up: the project folder, unless set (an edit opened
        from a project's backups plays the project's audio). Nothing is written there. */
    juce::File getSourceFolder() const { return sourceFolder == juce::File() ? getProjectFolder() : sourceFolder; }
    void setSourceFolder (const juce::File& folder) { sourceFolder = folder; }

    EditItemID createNewItemID();

    //==============================================================================
    TrackList& getTrackList() const noexcept { return *trackList; }
    MasterTrack* getMasterTrack() const;
    MarkerTrack* getMarkerTrack() const;
    void ensureMarkerTrack();

    /** Appends audio tracks after the last track until there are at least n. */
    void ensureNumberOfAudioTracks (int n);
    AudioTrack* insertNewAudioTrack (const TrackInsertPoint&, SelectionManager*);
    FolderTrack* insertNewFolderTrack (const TrackInsertPoint&, SelectionManager*, bool asSubmix);
    /** Copies a track with its clips and plug-ins (fresh ids) to the insert point. */
    Track* copyTrack (Track&, const TrackInsertPoint&);
    /** Moves a track; the Track object (and the objects below it) stay the same. */
    void moveTrack (Track&, const TrackInsertPoint&);
    void deleteTrack (Track*);

    /** The track whose node is the given one, searched at every depth. */
    Track* findTrackForState (const juce::ValueTree&) const;

    //==============================================================================
    TempoSequence& getTempoSequence() const noexcept { return *tempoSequence; }
    PitchSequence& getPitchSequence() const noexcept { return *pitchSequence; }
    MarkerManager& getMarkerManager() const noexcept { return *markerManager; }
    ParameterControlMappings& getParameterControlMappings() const noexcept { return *parameterControlMappings; }
    /** The control touched last while MIDI learn is on. */
    ParameterChangeHandler& getParameterChangeHandler() const noexcept { return *parameterChangeHandler; }
    /** The scene list (its node is made when the edit is opened). */
    SceneList& getSceneList();

    /** Play state of this edit (kept in the TRANSPORT node). */
    TransportControl& getTransport() const noexcept { return *transportControl; }
    /** The same transport as the model reads it. */
    const TransportPosition& getTransportPosition() const noexcept { return *transportPosition; }
    /** One instance per input device of the engine, with this edit's assignments. */
    EditInputDevices& getEditInputDevices() const noexcept { return *editInputDevices; }

    /** The plug-in objects over the edit's PLUGIN nodes, and the decoded clip sources. */
    PluginCache& getPluginCache() const noexcept { return *pluginCache; }
    ClipAudioCache& getClipAudioCache() const noexcept { return *clipAudioCache; }
    /** The automation reading and writing switches and the pass in progress. */
    AutomationRecordManager& getAutomationRecordManager() const noexcept { return *automationRecordManager; }
    /** The racks kept in the edit. */
    RackTypeList& getRackList() const noexcept { return *rackTypes; }

    //==============================================================================
    bool isClickTrackEnabled() const;
    void setClickTrackEnabled (bool);
    /** The name shown for an aux bus (empty when it has none). */
    juce::String getAuxBusName (int bus) const;
    void setAuxBusName (int bus, const juce::String& name);
    bool isPunchInOutEnabled() const;
    void setPunchInOutEnabled (bool);
    CountIn getCountInMode() const;
    void setCountInMode (CountIn);

    /** Where freeze and render files go; falls back to a folder of the system's temp folder. */
    juce::File getTempDirectory (bool createIfNeeded) const;
    void setTempDirectory (const juce::File&);

    /** End of the last clip on any track, in seconds. */
    double getLength() const;

    /** True while a ScopedRenderStatus (render/RenderStatus.h) marks the edit as rendering. */
    bool isRendering() const noexcept { return renderCount.load() > 0; }

    void setProjectItemRef (ProjectItemID);
    ProjectItemID getProjectItemID() const;

    //==============================================================================
    /** True when the tree differs from what was loaded or last saved. Writes that leave it as
        it was (a view storing what it read, a plug-in reporting the state it had) do not count,
        nor do the play cursor and the project registration. A change a plug-in made in its own
        window counts at once, before its state reaches the tree. Message thread. */
    bool hasChangedSinceSaved() const;
    /** Marks the present state as saved. */
    void resetChangedStatus();

    /** Brings every cache that holds state outside the tree into the tree, before a copy is written. */
    void flushState();
    /** Registers a function that flushState() calls; returns its handle for removal. */
    int addStateFlusher (std::function<void()>);
    void removeStateFlusher (int handle);

    //==============================================================================
    /** Internal: hands a track or clip object over between the lists of its old and new parent. */
    struct ObjectInTransit;
    ObjectInTransit& getObjectInTransit() const noexcept { return *objectInTransit; }

private:
    juce::UndoManager undoManager;
    juce::File editFile;
    juce::File sourceFolder;
    juce::File tempDirectory;
    std::uint64_t nextID = 1;
    std::atomic<int> renderCount { 0 };
    bool contextBeforeRender = false;
    std::uint64_t changeCount = 0, savedChangeCount = 0;
    // What the saved tree looked like, and the last comparison with it (redone only after writes).
    std::size_t savedContentHash = 0;
    mutable std::uint64_t comparedChangeCount = 0;
    mutable bool differsFromSaved = false;
    std::size_t contentHash() const;

    std::unique_ptr<ObjectInTransit> objectInTransit;
    std::unique_ptr<TempoSequence> tempoSequence;
    std::unique_ptr<PitchSequence> pitchSequence;
    std::unique_ptr<TrackList> trackList;
    std::unique_ptr<MarkerManager> markerManager;
    std::unique_ptr<ParameterChangeHandler> parameterChangeHandler;
    UpperLayerPtr<ParameterControlMappings> parameterControlMappings { nullptr, nullptr };
    std::unique_ptr<SceneList> sceneList;
    UpperLayerPtr<EditInputDevices> editInputDevices { nullptr, nullptr };
    UpperLayerPtr<TransportControl> transportControl { nullptr, nullptr };
    // set by the transport when it is made: the model cannot convert the type it only names
    const TransportPosition* transportPosition = nullptr;
    friend class TransportControl;
    friend class ScopedRenderStatus;
    std::unique_ptr<RackTypeList> rackTypes;

    // destroyed first: plug-ins listen to the tree
    UpperLayerPtr<ClipAudioCache> clipAudioCache { nullptr, nullptr };
    std::unique_ptr<PluginCache> pluginCache;
    std::unique_ptr<AutomationRecordManager> automationRecordManager;

    std::vector<std::pair<int, std::function<void()>>> stateFlushers;
    int nextFlusherHandle = 1;

    void normaliseState();
    void countChange (const juce::ValueTree&, const juce::Identifier* property);
    juce::ValueTree insertTrackState (juce::ValueTree trackState, const TrackInsertPoint&);

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override;
};

/** A new edit for the file, holding defaultNumberOfAudioTracks audio tracks, unchanged and with no undo history. */
std::unique_ptr<Edit> createEmptyEdit (EngineBase&, const juce::File& editFile);

} // namespace nq::te
