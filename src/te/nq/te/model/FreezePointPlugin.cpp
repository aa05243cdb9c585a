/*
 * Builds the state node of a freeze point and finds its place in a track's chain by the same type
 * name.
 */
#include "nq/te/model/FreezePointPlugin.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/ModelIDs.h"

namespace nq::te
{
juce::ValueTree FreezePointPlugin::create()
{
    juce::ValueTree v (IDs::PLUGIN);
    v.setProperty (IDs::type, xmlTypeName, nullptr);
    return v;
}

int getFreezePointIndex (const AudioTrack& track)
{
    return track.getPluginList().indexOfType (FreezePointPlugin::xmlTypeName);
}
} // namespace nq::te
