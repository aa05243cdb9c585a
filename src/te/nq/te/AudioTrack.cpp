/*
 * A clip track that finds its volume and meter plugins by type in its plugin list, and builds the
 * state tree for a new track. createState puts both plugin types into that tree, which is what the
 * two getters later look for.
 */
#include "AudioTrack.h"

#include "Edit.h"
#include "ModelIDs.h"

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

juce::ValueTree AudioTrack::createState (Edit& edit, const juce::String& name)
{
    juce::ValueTree v (IDs::TRACK);
    // The null undo manager here and below keeps these steps out of the undo history.
    edit.createNewItemID().writeID (v, nullptr);
    v.setProperty (IDs::name, name, nullptr);
    v.appendChild (PluginList::createPluginState (edit, PluginList::volumeAndPanType), nullptr);
    v.appendChild (PluginList::createPluginState (edit, PluginList::levelMeterType), nullptr);
    return v;
}
} // namespace nq::te
