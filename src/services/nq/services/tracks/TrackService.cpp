/*
 * Turns changes of the project, the edit's tree and the devices into listener calls, and answers
 * the basic questions about tracks. The callbacks sort each change into one of two flags,
 * structure or content, and handleAsyncUpdate clears both flags and makes a single call per
 * listener. Most changes wait for the message loop, but a removed track and a changed project are
 * delivered at once through deliverNow. The track queries rest on getAudioTracks, which drops
 * tracks whose state has left the edit, so they give usable answers even while a removal is being
 * reported.
 */
#include "nq/services/tracks/TrackService.h"

#include "nq/services/plugins/PluginStates.h"
#include "nq/services/tracks/TrackProperties.h"

#include "nq/engine/EngineContext.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Clip.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/Engine.h"
#include "nq/te/devices/InputDevice.h"
#include "nq/te/model/TrackUtilities.h"

#include <algorithm>

namespace nq::services
{
namespace
{
bool isTrackNode (const juce::ValueTree& v) { return v.hasType (te::IDs::TRACK) || v.hasType (te::IDs::FOLDERTRACK); }

bool isInputAssignment (const juce::ValueTree& v)
{
    return v.hasType (te::IDs::INPUTDEVICES) || v.hasType (te::IDs::INPUTDEVICE) ||
           v.hasType (te::IDs::INPUTDEVICEDESTINATION);
}

// Climbs from the node towards the root. A clip on the way decides for true, and reaching a track
// first means that the node belongs to the track itself, such as one of its plugins.
bool isInsideClip (juce::ValueTree v)
{
    for (; v.isValid(); v = v.getParent())
    {
        if (te::Clip::isClipState (v))
            return true;
        if (v.hasType (te::IDs::TRACK))
            return false;
    }
    return false;
}

bool concernsContent (const juce::ValueTree& parent, const juce::ValueTree& child)
{
    // The parent is tested as well because a removed child no longer has one: climbing from the
    // child alone would miss a note taken out of a clip.
    return isInsideClip (child) || isInsideClip (parent) || isInputAssignment (child) || isInputAssignment (parent);
}
} // namespace

// getTrackInfo wraps its index at 16, the number of colours here; a shorter list would break that
// lookup.
const juce::Array<juce::Colour>& trackPalette()
{
    static const juce::Array<juce::Colour> palette = []
    {
        juce::Array<juce::Colour> colours;
        for (auto argb :
             { 0xff4f8cffu, 0xff30c56au, 0xfff5a623u, 0xffe5484du, 0xffa06cffu, 0xff2bc4c4u, 0xffe06fc0u, 0xffc0d040u,
               0xff6fa8ffu, 0xff5fd68au, 0xfff7bf5au, 0xffef7076u, 0xffb98cffu, 0xff5ad3d3u, 0xffe994d0u, 0xffd0dc70u })
            colours.add (juce::Colour (argb));
        return colours;
    }();
    return palette;
}

TrackService::TrackService (ProjectService& projectToUse) : project (projectToUse)
{
    project.addListener (this);
    // Picks up a project that is already open, since no notification will come for it.
    projectChanged();
}

TrackService::~TrackService()
{
    // A queued update must not reach an object that is being destroyed.
    cancelPendingUpdate();
    if (listeningToDevices)
        project.getEngineContext().getEngine().getDeviceManager().removeChangeListener (this);
    editTree.detach();
    project.removeListener (this);
}

void TrackService::addListener (Listener& l) { listeners.add (l); }

void TrackService::removeListener (Listener& l) { listeners.remove (l); }

//==============================================================================
void TrackService::projectChanged()
{
    editTree.follow (project.getEdit());

    if (auto* edit = project.getEdit())
    {
        // Registration happens once, with the first edit, and is kept across later projects. The
        // destructor undoes it through the engine context, so both ways must lead to the same
        // device manager.
        if (!listeningToDevices)
        {
            edit->engine.getDeviceManager().addChangeListener (this);
            listeningToDevices = true;
        }
    }

    structureChanged = true;
    deliverNow();
}

void TrackService::markStructureChanged()
{
    structureChanged = true;
    triggerAsyncUpdate();
}

void TrackService::markContentChanged()
{
    contentChanged = true;
    triggerAsyncUpdate();
}

void TrackService::deliverNow()
{
    // Dropping the queued update first keeps the same change from causing a second pass later.
    cancelPendingUpdate();
    handleAsyncUpdate();
}

void TrackService::handleAsyncUpdate()
{
    if (auto* edit = project.getEdit())
        engine::EngineContext::sizeRetrospectiveBuffers (*edit);

    // The flags are cleared before the listeners run, so a change made by a listener sets them
    // afresh and queues another update instead of being lost.
    const bool structure = std::exchange (structureChanged, false);
    const bool content = std::exchange (contentChanged, false);
    if (!structure && !content)
        return;

    listeners.call (
        [structure] (Listener& l)
        {
            // Structure outranks content: a track added and a clip edited in one burst give
            // tracksChanged alone, so that handler must refresh content too.
            if (structure)
                l.tracksChanged();
            else
                l.contentChanged();
        });
}

void TrackService::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (isTrackNode (child))
        markStructureChanged();
    else if (concernsContent (parent, child))
        markContentChanged();
}

void TrackService::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (isTrackNode (child))
    {
        // Listeners hear of a removed track before this callback returns, so they can drop
        // pointers to it without waiting for the message loop.
        structureChanged = true;
        deliverNow();
    }
    else if (concernsContent (parent, child))
    {
        markContentChanged();
    }
}

void TrackService::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (isTrackNode (node))
    {
        // These properties alter which rows a view shows or how they are coloured; others, such as
        // the name, count as content.
        if (property == te::IDs::hidden || property == te::IDs::colour || property == trackProperties::collapsed)
            markStructureChanged();
        else
            markContentChanged();
    }
    else if (isInsideClip (node) || isInputAssignment (node))
    {
        markContentChanged();
    }
}

void TrackService::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)
{
    // Only the order of tracks matters here; reordering inside a track, for instance of its
    // plugins, is ignored.
    if (parent.hasType (te::IDs::EDIT) || parent.hasType (te::IDs::FOLDERTRACK))
        markStructureChanged();
}

void TrackService::changeListenerCallback (juce::ChangeBroadcaster*) { markContentChanged(); }

//==============================================================================
bool TrackService::isInEdit (const te::Track& track) const
{
    auto* edit = project.getEdit();
    // Tests ancestry at any depth, so tracks within nested folders pass.
    return edit != nullptr && track.state.isAChildOf (edit->state);
}

juce::String TrackService::getTrackId (te::AudioTrack& track) const { return track.itemID.toString(); }

te::AudioTrack* TrackService::findTrack (const juce::String& id) const
{
    for (auto* track : getAudioTracks())
        if (track->itemID.toString() == id)
            return track;
    return nullptr;
}

juce::Array<te::AudioTrack*> TrackService::getAudioTracks() const
{
    juce::Array<te::AudioTrack*> result;
    if (auto* edit = project.getEdit())
        for (auto* track : te::getAudioTracks (*edit))
            if (isInEdit (*track))
                result.add (track);
    return result;
}

juce::Array<te::AudioTrack*> TrackService::getVisibleTracks() const
{
    auto tracks = getAudioTracks();
    tracks.removeIf ([] (te::AudioTrack* t) { return t->isHidden(); });
    return tracks;
}

bool TrackService::isGroupTrack (te::AudioTrack& track) { return (bool)track.state[trackProperties::group]; }

int TrackService::getNumChannels (te::AudioTrack& track)
{
    // Only a stored 1 means mono. A missing property or any other number reads as stereo.
    return (int)track.state.getProperty (trackProperties::channels, 2) == 1 ? 1 : 2;
}

bool TrackService::hasInstrument (te::AudioTrack& track) { return trackHasSynth (track); }

// The order of the tests sets the precedence: a group holding a synth stays a group, and the
// plugins are consulted only when no marker in the track's state has decided.
TrackKind TrackService::getKind (te::AudioTrack& track) const
{
    if (isGroupTrack (track))
        return TrackKind::group;
    if ((bool)track.state[trackProperties::fx])
        return TrackKind::fx;
    if (track.state[trackProperties::rackRole].toString() == "output")
        return TrackKind::rackOutput;
    if ((bool)track.state[trackProperties::externalMidi])
        return TrackKind::externalMidi;
    if (hasInstrument (track))
        return TrackKind::instrument;
    return TrackKind::audio;
}

bool TrackService::isMidiDevice (const te::InputDevice& device)
{
    const auto type = device.getDeviceType();
    return type == te::InputDevice::physicalMidiDevice || type == te::InputDevice::virtualMidiDevice;
}
} // namespace nq::services
