/*
 * Keeps a rack instance's settings in its node and leaves the sound to the binding that the
 * playback plan passes in the render context. Channel mappings are stored as comma-separated pin
 * numbers; getters parse the text through readMap, and setters change a copy and store it whole
 * through writeMap. Levels and pins are brought into range on reading too, so odd values in a
 * loaded node stay bounded. The reported latency depends on whether an output mapping reads the
 * rack.
 */
#include "nq/te/model/RackInstance.h"

#include "nq/te/model/Edit.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/PluginList.h"
#include "nq/te/model/RackTypeList.h"

#include <cmath>

namespace nq::te
{
namespace
{
constexpr int maxChannels = 64;

// A missing, infinite or NaN value gives the fallback; other values are held to 0..16, so 20 reads
// as 16.
float finiteLevel (const juce::var& v, float fallback)
{
    auto f = (float)v;
    return v.isVoid() || !std::isfinite (f) ? fallback : juce::jlimit (0.0f, 16.0f, f);
}
} // namespace

RackInstance::RackInstance (Edit& e, const juce::ValueTree& v) : Plugin (e, v) {}

juce::ValueTree RackInstance::create (RackType& rack)
{
    auto v = PluginList::createPluginState (rack.edit, xmlTypeName);
    // The node is not in a tree yet, so no undo step is needed; inserting it is the undoable edit.
    v.setProperty (IDs::rackType, rack.rackID.toVar(), nullptr);
    return v;
}

juce::String RackInstance::getName() const
{
    if (auto rack = getRackType())
        return rack->getName();
    return "Rack";
}

EditItemID RackInstance::getRackTypeID() const { return EditItemID::fromVar (state[IDs::rackType]); }

RackType::Ptr RackInstance::getRackType() const { return edit.getRackList().getRackTypeForID (getRackTypeID()); }

std::vector<int> RackInstance::readMap (const juce::Identifier& id) const
{
    // A missing property means the default pair, whereas a stored map without entries means zero
    // channels. The two must stay distinct, or an instance set to no channels would come back with
    // two.
    if (!state.hasProperty (id))
        return { 1, 2 };
    std::vector<int> map;
    for (auto& entry : juce::StringArray::fromTokens (state[id].toString(), ",", {}))
    {
        if ((int)map.size() == maxChannels)
            break;
        // Text that is not a number reads as 0, the pin without audio, and negatives are raised to
        // 0: "3,-2,x" becomes 3, 0, 0.
        map.push_back (juce::jlimit (0, 1 << 16, entry.getIntValue()));
    }
    return map;
}

void RackInstance::writeMap (const juce::Identifier& id, const std::vector<int>& map)
{
    juce::StringArray entries;
    for (auto pin : map)
        entries.add (juce::String (pin));
    state.setProperty (id, entries.joinIntoString (","), edit.getUndoManagerPtr());
}

int RackInstance::getNumInputChannels() const { return (int)readMap (IDs::inputMap).size(); }

int RackInstance::getNumOutputChannels() const { return (int)readMap (IDs::outputMap).size(); }

void RackInstance::setNumInputChannels (int n)
{
    auto map = readMap (IDs::inputMap);
    auto old = (int)map.size();
    map.resize ((size_t)juce::jlimit (0, maxChannels, n));
    // Added channels go to the pin of the same position: growing from 2 to 4 maps channels 2 and 3
    // to pins 3 and 4. Shrinking drops the last mappings, and growing again does not bring them
    // back.
    for (auto i = old; i < (int)map.size(); ++i)
        map[(size_t)i] = i + 1;
    writeMap (IDs::inputMap, map);
}

void RackInstance::setNumOutputChannels (int n)
{
    auto map = readMap (IDs::outputMap);
    auto old = (int)map.size();
    map.resize ((size_t)juce::jlimit (0, maxChannels, n));
    for (auto i = old; i < (int)map.size(); ++i)
        map[(size_t)i] = i + 1;
    writeMap (IDs::outputMap, map);
}

int RackInstance::getInputMapping (int channel) const
{
    auto map = readMap (IDs::inputMap);
    // A channel outside the map answers 0, just like one mapped to carry no audio.
    return juce::isPositiveAndBelow (channel, (int)map.size()) ? map[(size_t)channel] : 0;
}

int RackInstance::getOutputMapping (int channel) const
{
    auto map = readMap (IDs::outputMap);
    return juce::isPositiveAndBelow (channel, (int)map.size()) ? map[(size_t)channel] : 0;
}

void RackInstance::setInputMapping (int channel, int rackPin)
{
    auto map = readMap (IDs::inputMap);
    // Channels outside the map are ignored; the channel count has to be raised first.
    if (juce::isPositiveAndBelow (channel, (int)map.size()))
    {
        map[(size_t)channel] = juce::jmax (0, rackPin);
        writeMap (IDs::inputMap, map);
    }
}

void RackInstance::setOutputMapping (int channel, int rackPin)
{
    auto map = readMap (IDs::outputMap);
    if (juce::isPositiveAndBelow (channel, (int)map.size()))
    {
        map[(size_t)channel] = juce::jmax (0, rackPin);
        writeMap (IDs::outputMap, map);
    }
}

float RackInstance::getDryLevel() const { return finiteLevel (state[IDs::dryLevel], 0.0f); }

float RackInstance::getWetLevel() const { return finiteLevel (state[IDs::wetLevel], 1.0f); }

void RackInstance::setDryLevel (float level)
{
    // NaN would pass through jlimit, so values that are not finite are dropped and the old level
    // stays.
    if (std::isfinite (level))
        state.setProperty (IDs::dryLevel, juce::jlimit (0.0f, 16.0f, level), edit.getUndoManagerPtr());
}

void RackInstance::setWetLevel (float level)
{
    if (std::isfinite (level))
        state.setProperty (IDs::wetLevel, juce::jlimit (0.0f, 16.0f, level), edit.getUndoManagerPtr());
}

bool RackInstance::readsRackOutputs() const
{
    for (auto pin : readMap (IDs::outputMap))
        if (pin > 0)
            return true;
    return false;
}

// With the output pins all 0 nothing delayed by the rack is heard, so its latency is not reported.
// The value is atomic because it is set from outside while other threads may read it.
int RackInstance::getLatencySamples() const { return readsRackOutputs() ? rackLatency.load() : 0; }

void RackInstance::applyToBuffer (const PluginRenderContext& rc)
{
    // Without a binding the gain of 0 silences just this context's range of samples and leaves the
    // rest of the buffer as it was.
    if (rc.rackBinding != nullptr)
        rc.rackBinding->render (rc);
    else
        rc.destBuffer->applyGain (rc.bufferStartSample, rc.bufferNumSamples, 0.0f);
}
} // namespace nq::te
