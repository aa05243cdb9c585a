#pragma once

#include "nq/te/model/AutomationMode.h"
#include "nq/te/model/EditItemID.h"
#include "nq/te/model/PluginList.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

namespace nq::te
{
class AutomatableParameter;
class Edit;
class FolderTrack;
class TrackList;

/** Base of every track: a view over its node (TRACK, FOLDERTRACK, MASTERTRACK or MARKERTRACK). */
class Track
{
public:
    Track (Edit&, const juce::ValueTree&);
    virtual ~Track();

    Track (const Track&) = delete;
    Track& operator= (const Track&) = delete;

    Edit& edit;
    juce::ValueTree state;
    const EditItemID itemID;

    EditItemID getItemID() const noexcept { return itemID; }

    juce::String getName() const;
    void setName (const juce::String&);
    /** Transparent when the track has no colour of its own. */
    juce::Colour getColour() const;
    void setColour (juce::Colour);
    bool isHidden() const;
    void setHidden (bool);

    void setMute (bool);
    void setSolo (bool);
    /** The track's own flag, or also that of any folder it lies in. */
    bool isMuted (bool includeParents) const;
    bool isSolo (bool includeParents) const;

    virtual bool isAudioTrack() const { return false; }
    virtual bool isFolderTrack() const { return false; }
    virtual bool isMasterTrack() const { return false; }
    virtual bool isMarkerTrack() const { return false; }

    /** The track whose node holds this one (a folder), or null at the top level. */
    Track* getParentTrack() const;
    FolderTrack* getParentFolderTrack() const;
    bool isAChildOf (const Track& possibleParent) const;

    /** The tracks inside this one (only folders have any), depth-first when recursive. */
    virtual juce::Array<Track*> getAllSubTracks (bool recursive) const;

    /** The PLUGIN entries of this track in chain order. */
    PluginList& getPluginList() noexcept { return pluginList; }
    const PluginList& getPluginList() const noexcept { return pluginList; }

    /** The automatable parameters of the track's plug-ins, in chain order. */
    juce::Array<AutomatableParameter*> getAllAutomatableParams() const;
    AutomationMode getAutomationMode() const;
    /** Stored through the edit's undo manager. */
    void setAutomationMode (AutomationMode);

private:
    PluginList pluginList;
};

/** Types of track node. */
bool isTrackState (const juce::ValueTree&);
} // namespace nq::te
