#pragma once

#include "nq/services/ServiceListeners.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/project/EditTreeWatch.h"
#include "nq/services/tracks/TrackInfo.h"

#include "nq/core/Error.h"

#include <juce_events/juce_events.h>

#include <vector>

namespace nq::te
{
class AudioTrack;
class FolderTrack;
class Track;
class InputDevice;
class InputDeviceInstance;
} // namespace nq::te

namespace nq::services
{
/** The tracks and folders of the open project: lists, kinds, creation and edits, folders
    and order, inputs and outputs, and summaries for the views. Keeps no copy of any track:
    every query walks the edit afresh. Turns changes of the edit's tree into coalesced,
    asynchronous notifications. Message thread only. */
class TrackService
    : private ProjectService::Listener
    , private juce::ValueTree::Listener
    , private juce::AsyncUpdater
    , private juce::ChangeListener
{
public:
    /** Told of changes: `tracksChanged` for structure (tracks added, removed, moved, recoloured,
        hidden), `contentChanged` for everything else (names, clips, inputs). */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void tracksChanged() = 0;
        virtual void contentChanged() { tracksChanged(); }
    };

    explicit TrackService (ProjectService& projectToUse);
    ~TrackService() override;

    TrackService (const TrackService&) = delete;
    TrackService& operator= (const TrackService&) = delete;

    void addListener (Listener&);
    void removeListener (Listener&);

    //==============================================================================
    // Identity, lists and kinds.
    juce::String getTrackId (te::AudioTrack&) const;
    te::AudioTrack* findTrack (const juce::String& id) const;
    juce::Array<te::AudioTrack*> getAudioTracks() const;
    juce::Array<te::AudioTrack*> getVisibleTracks() const;
    static bool isGroupTrack (te::AudioTrack&);
    static int getNumChannels (te::AudioTrack&);
    static bool hasInstrument (te::AudioTrack&);
    TrackKind getKind (te::AudioTrack&) const;
    static bool isMidiDevice (const te::InputDevice&);

    //==============================================================================
    // Creation and edits.
    /** Adds an audio track after the last track without opening an undo step. */
    core::Result<te::AudioTrack*> appendAudioTrack (const juce::String& name, int channels);
    core::Result<te::AudioTrack*> createAudioTrack (const juce::String& name, int channels);
    core::Result<te::AudioTrack*> createGroupTrack (const juce::String& name);
    /** A stereo track with the known instrument of this identifier at the head of its chain,
        trimmed to its main output and listening to all MIDI inputs. */
    core::Result<te::AudioTrack*> createInstrumentTrack (const juce::String& name, const juce::String& identifier);
    core::Result<te::FolderTrack*> createFolderTrack (const juce::String& name);
    core::Result<te::AudioTrack*> duplicateTrack (te::AudioTrack&);
    void deleteTrack (te::AudioTrack&);
    void setTrackName (te::AudioTrack&, const juce::String&);
    void setTrackColour (te::AudioTrack&, juce::Colour);
    void setHidden (te::AudioTrack&, bool hide);
    void setMuted (te::AudioTrack&, bool);
    void setSolo (te::AudioTrack&, bool);

    //==============================================================================
    // Folders and order.
    juce::Array<te::FolderTrack*> getFolders() const;
    te::FolderTrack* getParentFolder (te::Track&) const;
    juce::Array<te::AudioTrack*> getTracksInFolder (te::FolderTrack&) const;
    FolderInfo getFolderInfo (te::FolderTrack&) const;
    juce::Array<TrackListEntry> getTrackList() const;
    void setFolderName (te::FolderTrack&, const juce::String&);
    void setFolderColour (te::FolderTrack&, juce::Colour);
    void setFolderMuted (te::FolderTrack&, bool);
    void setFolderSolo (te::FolderTrack&, bool);
    /** Saved with the project, outside undo. */
    void setFolderCollapsed (te::FolderTrack&, bool);
    /** Dissolving puts the folder's tracks in its place; otherwise they are deleted with it. */
    core::Result<void> deleteFolder (te::FolderTrack&, bool dissolve);
    core::Result<void> moveWithinFolder (te::Track&, int step);
    /** before = null: to the end of the top level. */
    core::Result<void> moveTrackBefore (te::Track&, te::Track* before);
    /** folder = null: out of the present folder. */
    core::Result<void> moveIntoFolder (te::Track&, te::FolderTrack* folder);
    /** To a position among all audio tracks, across folders. */
    core::Result<void> moveTrack (te::AudioTrack&, int index);

    //==============================================================================
    // Inputs, outputs and studio ports.
    juce::Array<AudioInputInfo> getAvailableInputs (bool midi) const;
    juce::Array<AudioInputInfo> getAvailableAudioInputs() const { return getAvailableInputs (false); }
    juce::Array<AudioInputInfo> getAvailableMidiInputs() const { return getAvailableInputs (true); }
    /** The audio inputs with as many channels as the track. */
    juce::Array<AudioInputInfo> getAvailableAudioInputs (te::AudioTrack&) const;
    te::InputDeviceInstance* findInputInstanceForTrack (te::AudioTrack&) const;
    te::InputDeviceInstance* findInputInstanceById (const juce::String& deviceId) const;
    juce::String getAudioInputId (te::AudioTrack&) const;
    /** An empty id removes the input. */
    core::Result<void> setAudioInput (te::AudioTrack&, const juce::String& inputId);
    void setArmed (te::AudioTrack&, bool);
    bool isArmed (te::AudioTrack&) const;
    juce::String getOutputId (te::AudioTrack&) const;
    juce::Array<OutputInfo> getAvailableOutputs (te::AudioTrack&) const;
    core::Result<void> setOutput (te::AudioTrack&, const juce::String& outputId);
    juce::Array<StudioPort> getStudioPorts() const;
    core::Result<void> setPortAlias (const juce::String& portId, const juce::String& alias);

    //==============================================================================
    // Summaries.
    TrackInfo getTrackInfo (te::AudioTrack&) const;
    juce::Array<ClipInfo> getClips (te::AudioTrack&) const;

private:
    void projectChanged() override;
    void handleAsyncUpdate() override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int, int) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void markStructureChanged();
    void markContentChanged();
    void deliverNow();
    /** The track still belongs to the open edit (a removal may be under way). */
    bool isInEdit (const te::Track&) const;

    ProjectService& project;
    EditTreeWatch editTree { *this };
    ServiceListeners<Listener> listeners;
    bool structureChanged = false;
    bool contentChanged = false;
    bool listeningToDevices = false;
};
} // namespace nq::services
