/*
 * Builds the state node of a new master track with its two starting plug-ins.
 */
#include "nq/te/model/MasterTrack.h"

#include "nq/te/model/Edit.h"
#include "nq/te/model/ModelIDs.h"

namespace nq::te
{
juce::ValueTree MasterTrack::createState (Edit& edit)
{
    juce::ValueTree v (IDs::MASTERTRACK);
    edit.createNewItemID().writeID (v, nullptr);
    v.setProperty (IDs::name, "Master", nullptr);
    v.appendChild (PluginList::createPluginState (edit, PluginList::volumeAndPanType), nullptr);
    // Appended after the volume plug-in, so the meter follows it in the chain.
    v.appendChild (PluginList::createPluginState (edit, PluginList::levelMeterType), nullptr);
    return v;
}
} // namespace nq::te
