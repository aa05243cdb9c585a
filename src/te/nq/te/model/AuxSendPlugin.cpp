/*
 * Carries signal from one track to another over numbered aux buses. The send mixes its input into
 * the bus buffer in rc.sendTargets, and the return mixes the bus buffer in rc.auxBuses into its
 * own track. Both keep their settings on the node and copy them into atomics whenever a property
 * changes, so applyToBuffer reads no ValueTree.
 */
#include "nq/te/model/AuxSendPlugin.h"

#include "nq/te/model/Edit.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/VolumeLaw.h"

#include <cmath>

namespace nq::te
{
namespace
{
juce::ValueTree newNode (const char* type)
{
    juce::ValueTree v (IDs::PLUGIN);
    v.setProperty (IDs::type, type, nullptr);
    return v;
}

// A missing number means bus 0, and a stored one outside the range is held at its ends, so 2000
// reads as 1023.
int readBus (const juce::ValueTree& v) { return juce::jlimit (0, 1023, (int)v.getProperty (IDs::busNumber, 0)); }
} // namespace

AuxSendPlugin::AuxSendPlugin (Edit& e, const juce::ValueTree& v) : Plugin (e, v)
{
    update();
    // Starting at the target keeps the first block from ramping from the default gain of 1.0.
    lastGain = targetGain.load();
    state.addListener (this);
}

AuxSendPlugin::~AuxSendPlugin() { state.removeListener (this); }

juce::ValueTree AuxSendPlugin::create() { return newNode (xmlTypeName); }

int AuxSendPlugin::getBusNumber() const { return readBus (state); }

void AuxSendPlugin::setBusNumber (int newBus)
{
    state.setProperty (IDs::busNumber, juce::jlimit (0, 1023, newBus), edit.getUndoManagerPtr());
}

float AuxSendPlugin::getSliderPos() const
{
    auto pos = (float)(double)state.getProperty (IDs::auxSendSliderPos, decibelsToVolumeFaderPosition (0.0f));
    // The finite check comes first because jlimit would let a NaN through; such a value reads as
    // the 0 dB position.
    return std::isfinite (pos) ? juce::jlimit (0.0f, 1.0f, pos) : decibelsToVolumeFaderPosition (0.0f);
}

float AuxSendPlugin::getGainDb() const { return volumeFaderPositionToDB (getSliderPos()); }

void AuxSendPlugin::setGainDb (float dB)
{
    if (!std::isfinite (dB))
        return;
    state.setProperty (IDs::auxSendSliderPos, decibelsToVolumeFaderPosition (juce::jlimit (-100.0f, 6.0f, dB)),
                       edit.getUndoManagerPtr());
}

void AuxSendPlugin::update()
{
    targetGain.store (dbToGain (getGainDb()));
    bus.store (getBusNumber());
}

void AuxSendPlugin::applyToBuffer (const PluginRenderContext& rc)
{
    auto b = bus.load();
    auto target = targetGain.load();
    auto start = lastGain;
    // Taken over even when nothing is sent, so a send whose bus appears later starts at the
    // current level. When the target drops from 1.0 to 0.5, one block ramps between them and the
    // next stays at 0.5.
    lastGain = target;
    if (rc.sendTargets == nullptr || !juce::isPositiveAndBelow (b, rc.numAuxBuses) || rc.sendTargets[b] == nullptr)
        return;
    auto& dest = *rc.sendTargets[b];
    auto& src = *rc.destBuffer;
    // The bus buffer is filled from sample 0, while the track's block begins at bufferStartSample.
    // Channels that only one side has are left out.
    for (int ch = 0; ch < juce::jmin (dest.getNumChannels(), src.getNumChannels()); ++ch)
        dest.addFromWithRamp (ch, 0, src.getReadPointer (ch, rc.bufferStartSample), rc.bufferNumSamples, start, target);
}

//==============================================================================
AuxReturnPlugin::AuxReturnPlugin (Edit& e, const juce::ValueTree& v) : Plugin (e, v)
{
    bus.store (getBusNumber());
    state.addListener (this);
}

AuxReturnPlugin::~AuxReturnPlugin() { state.removeListener (this); }

juce::ValueTree AuxReturnPlugin::create() { return newNode (xmlTypeName); }

int AuxReturnPlugin::getBusNumber() const { return readBus (state); }

void AuxReturnPlugin::setBusNumber (int newBus)
{
    state.setProperty (IDs::busNumber, juce::jlimit (0, 1023, newBus), edit.getUndoManagerPtr());
}

void AuxReturnPlugin::applyToBuffer (const PluginRenderContext& rc)
{
    auto b = bus.load();
    // A bus number can be valid on the node yet beyond the buses of this render: bus 5 with four
    // buses adds nothing.
    if (rc.auxBuses == nullptr || !juce::isPositiveAndBelow (b, rc.numAuxBuses) || rc.auxBuses[b] == nullptr)
        return;
    auto& src = *rc.auxBuses[b];
    auto& dest = *rc.destBuffer;
    // The offsets mirror those of the send: the bus is read from sample 0 and written at the
    // block's start in the track buffer.
    for (int ch = 0; ch < juce::jmin (dest.getNumChannels(), src.getNumChannels()); ++ch)
        dest.addFrom (ch, rc.bufferStartSample, src, ch, 0, rc.bufferNumSamples);
}
} // namespace nq::te
