/*
 * Finds a track's volume and level meter plug-ins by type in its plug-in list, builds the state of
 * new tracks and queues live MIDI. The entry is looked up on each call, so no pointer kept here
 * can go stale when the list changes. The object for an entry comes from the edit's plug-in cache.
 */
#include "nq/te/model/AudioTrack.h"

#include "nq/te/model/Edit.h"
#include "nq/te/model/LevelMeterPlugin.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/PluginCache.h"
#include "nq/te/model/VolumeAndPanPlugin.h"

namespace nq::te
{
AudioTrack::AudioTrack (Edit& e, const juce::ValueTree& v) : ClipTrack (e, v), output (*this) {}

AudioTrack::~AudioTrack() = default;

juce::ValueTree AudioTrack::getVolumePluginState() const
{
    return getPluginList().getPluginState (getPluginList().indexOfType (PluginList::volumeAndPanType));
}

juce::ValueTree AudioTrack::getLevelMeterPluginState() const
{
    return getPluginList().getPluginState (getPluginList().indexOfType (PluginList::levelMeterType));
}

VolumeAndPanPlugin* AudioTrack::getVolumePlugin() const
{
    auto v = getVolumePluginState();
    // The cast gives null when the object is missing or of another class, so callers must check;
    // the raw pointer carries no ownership.
    return v.isValid() ? dynamic_cast<VolumeAndPanPlugin*> (edit.getPluginCache().getPluginFor (v).get()) : nullptr;
}

LevelMeterPlugin* AudioTrack::getLevelMeterPlugin() const
{
    auto v = getLevelMeterPluginState();
    return v.isValid() ? dynamic_cast<LevelMeterPlugin*> (edit.getPluginCache().getPluginFor (v).get()) : nullptr;
}

juce::ValueTree AudioTrack::createState (Edit& edit, const juce::String& name)
{
    juce::ValueTree v (IDs::TRACK);
    // No undo manager here: the node belongs to no tree yet, so there is nothing to undo until a
    // caller adds it.
    edit.createNewItemID().writeID (v, nullptr);
    v.setProperty (IDs::name, name, nullptr);
    v.appendChild (PluginList::createPluginState (edit, PluginList::volumeAndPanType), nullptr);
    v.appendChild (PluginList::createPluginState (edit, PluginList::levelMeterType), nullptr);
    return v;
}
void AudioTrack::injectLiveMidiMessage (const juce::MidiMessage& message, juce::uint32 sourceID)
{
    liveMidi->push (message, sourceID);
}
} // namespace nq::te
