/*
 * Stores a track's destination as one text on a DEVICE node and resolves it again on each query,
 * so no pointer to another track is held. The setters all end in setOutputByName(), which creates
 * missing nodes and writes through the undo manager.
 */
#include "nq/te/model/TrackOutput.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/TrackUtilities.h"

namespace nq::te
{
TrackOutput::TrackOutput (AudioTrack& t) : owner (t) {}

juce::ValueTree TrackOutput::getDeviceState (bool createIfMissing) const
{
    auto* um = createIfMissing ? owner.edit.getUndoManagerPtr() : nullptr;
    auto devices = owner.state.getChildWithName (IDs::OUTPUTDEVICES);
    if (!devices.isValid())
    {
        if (!createIfMissing)
            return {};
        devices = juce::ValueTree (IDs::OUTPUTDEVICES);
        owner.state.appendChild (devices, um);
    }
    auto device = devices.getChildWithName (IDs::DEVICE);
    if (!device.isValid() && createIfMissing)
    {
        device = juce::ValueTree (IDs::DEVICE);
        devices.appendChild (device, um);
    }
    // May be an invalid tree when nothing is to be created. Reading its name then gives empty
    // text, which counts as the default audio output.
    return device;
}

juce::String TrackOutput::getOutputName() const { return getDeviceState (false)[IDs::name].toString(); }

void TrackOutput::setOutputByName (const juce::String& deviceName)
{
    // The validity test matters for an empty name: with no node yet, the names already match, but
    // the node is still made.
    if (getOutputName() == deviceName && getDeviceState (false).isValid())
        return;
    getDeviceState (true).setProperty (IDs::name, deviceName, owner.edit.getUndoManagerPtr());
}

bool TrackOutput::usesDefaultAudioOut() const { return getOutputName().isEmpty(); }

void TrackOutput::setOutputToDefaultDevice (bool isMidi)
{
    setOutputByName (isMidi ? defaultMidiOutName : juce::String());
}

AudioTrack* TrackOutput::getDestinationTrack() const
{
    auto name = getOutputName();
    if (!name.startsWith (trackPrefix))
        return nullptr;
    // For "track:12" the part after the prefix, "12", is looked up as an id. An id that finds no
    // track, or one that is not an audio track, gives null.
    auto* t = dynamic_cast<AudioTrack*> (
        findTrackForID (owner.edit, EditItemID::fromString (name.substring (trackPrefix.length()))));
    return t == &owner ? nullptr : t;
}

void TrackOutput::setOutputToTrack (AudioTrack* destination)
{
    // A track cannot be routed into itself; that request, like null, selects the default audio
    // output.
    if (destination == nullptr || destination == &owner)
        setOutputToDefaultDevice (false);
    else
        setOutputByName (trackPrefix + destination->itemID.toString());
}

bool TrackOutput::feedsInto (const Track* track) const
{
    if (track == nullptr)
        return false;
    juce::Array<const AudioTrack*> seen;
    for (auto* dest = getDestinationTrack(); dest != nullptr; dest = dest->getOutput().getDestinationTrack())
    {
        // Tested before the loop check, so a track whose chain leads back to it does report
        // feeding into itself.
        if (dest == track)
            return true;
        if (seen.contains (dest))
            return false; // a loop saved by an older version; stop walking
        seen.add (dest);
    }
    return false;
}
} // namespace nq::te
