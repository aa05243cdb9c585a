/*
 * Implements what all kinds of track share, as a view over the track's tree node. Names, flags,
 * colour and automation mode are read from the node on demand and written back through the edit's
 * undo manager. Nesting is not stored separately: a track's parent is found from the node that
 * holds its own, and the mute and solo queries climb that chain.
 */
#include "nq/te/model/Track.h"

#include "nq/te/model/AutomatableParameter.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/FolderTrack.h"
#include "nq/te/model/ModelIDs.h"

namespace nq::te
{
// The four node types that stand for a track; getParentTrack() relies on this to tell a folder
// from the edit's own node.
bool isTrackState (const juce::ValueTree& v)
{
    return v.hasType (IDs::TRACK) || v.hasType (IDs::FOLDERTRACK) || v.hasType (IDs::MASTERTRACK) ||
           v.hasType (IDs::MARKERTRACK);
}

Track::Track (Edit& e, const juce::ValueTree& v)
    : edit (e), state (v), itemID (EditItemID::readOrCreateNewID (e, v)), pluginList (e, v)
{
}

Track::~Track() = default;

juce::String Track::getName() const { return state[IDs::name].toString(); }
void Track::setName (const juce::String& n) { state.setProperty (IDs::name, n, edit.getUndoManagerPtr()); }

juce::Colour Track::getColour() const
{
    // Stored as the text that Colour::toString() writes. Empty text means no own colour and has to
    // be caught before parsing.
    auto text = state[IDs::colour].toString();
    return text.isEmpty() ? juce::Colours::transparentBlack : juce::Colour::fromString (text);
}

void Track::setColour (juce::Colour c) { state.setProperty (IDs::colour, c.toString(), edit.getUndoManagerPtr()); }

bool Track::isHidden() const { return (bool)state[IDs::hidden]; }
void Track::setHidden (bool h) { state.setProperty (IDs::hidden, h, edit.getUndoManagerPtr()); }
void Track::setMute (bool m) { state.setProperty (IDs::mute, m, edit.getUndoManagerPtr()); }
void Track::setSolo (bool s) { state.setProperty (IDs::solo, s, edit.getUndoManagerPtr()); }

// The own flag wins at once; otherwise the parent is asked with includeParents set, so the search
// climbs to the top level. An unmuted track in a muted folder gives true with includeParents and
// false without.
bool Track::isMuted (bool includeParents) const
{
    if ((bool)state[IDs::mute])
        return true;
    if (includeParents)
        if (auto* p = getParentTrack())
            return p->isMuted (true);
    return false;
}

bool Track::isSolo (bool includeParents) const
{
    if ((bool)state[IDs::solo])
        return true;
    if (includeParents)
        if (auto* p = getParentTrack())
            return p->isSolo (true);
    return false;
}

Track* Track::getParentTrack() const
{
    // At the top level the holding node is not a track node, so the result is null, which ends the
    // climb in isMuted() and isSolo().
    auto parent = state.getParent();
    if (!parent.isValid() || !isTrackState (parent))
        return nullptr;
    return edit.findTrackForState (parent);
}

FolderTrack* Track::getParentFolderTrack() const { return dynamic_cast<FolderTrack*> (getParentTrack()); }

// Compares nodes, so it holds at any depth of nesting; a track is not a child of itself.
bool Track::isAChildOf (const Track& possibleParent) const { return state.isAChildOf (possibleParent.state); }

// A plain track holds no others; track types that do must override this.
juce::Array<Track*> Track::getAllSubTracks (bool) const { return {}; }

juce::Array<AutomatableParameter*> Track::getAllAutomatableParams() const
{
    juce::Array<AutomatableParameter*> result;
    for (auto* plugin : pluginList.getPlugins())
        result.addArray (plugin->getAutomatableParameters());
    return result;
}

AutomationMode Track::getAutomationMode() const
{
    return automationModeFromString (state[IDs::automationMode].toString());
}

void Track::setAutomationMode (AutomationMode mode)
{
    state.setProperty (IDs::automationMode, automationModeToString (mode), edit.getUndoManagerPtr());
}
} // namespace nq::te
