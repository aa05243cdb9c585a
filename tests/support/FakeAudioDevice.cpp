/*
 * Plays the part of an audio device for juce::AudioDeviceManager without hardware or a thread of
 * its own: time passes only while a test calls runBlocks or runBlocksWithInput. FakeDeviceType
 * hands the manager its devices, and openFakeDevice does the registering and choosing in one call.
 * The manager opens a device, which sizes the buffers, and then starts it with a callback; until
 * then running blocks does nothing. Each block fills the input, passes through runOneBlock to the
 * callback, and moves the sample position on. With loopback, output goes into a ring buffer and
 * comes back as input after both latencies.
 */
#include "nq/test/FakeAudioDevice.h"

#include <algorithm>
#include <utility>

namespace nq::test
{
FakeAudioDevice::FakeAudioDevice (FakeDeviceSetup setupToUse)
    : juce::AudioIODevice (setupToUse.deviceName, setupToUse.typeName), setup (std::move (setupToUse))
{
}

juce::String FakeAudioDevice::open (const juce::BigInteger& ins, const juce::BigInteger& outs, double rate, int)
{
    activeInputs = ins;
    activeOutputs = outs;
    // Drops requested channels that the setup lacks: with 2 inputs, bits 2 to 1025 are cleared and
    // at most 0 and 1 stay set.
    activeInputs.setRange (setup.inputs.size(), 1024, false);
    activeOutputs.setRange (setup.outputs.size(), 1024, false);
    currentRate = rate > 0.0 ? rate : setup.rates.getFirst();
    // Made here, so that running blocks allocates nothing itself.
    inputBlock.setSize (std::max (1, setup.inputs.size()), block);
    // At least one channel even without outputs, because recording and lastBlockRange read channel
    // 0.
    outputBlock.setSize (std::max (1, setup.outputs.size()), block);
    inputBlock.clear();
    outputBlock.clear();
    if (setup.loopback)
    {
        // The ring holds the whole delay and one block more: latencies of 128 and 128 with blocks
        // of 64 give 320 samples.
        line.setSize (std::max (1, setup.outputs.size()), setup.inputLatency + setup.outputLatency + block);
        line.clear();
    }
    opened = true;
    return {};
}

void FakeAudioDevice::close()
{
    stop();
    opened = false;
}

void FakeAudioDevice::start (juce::AudioIODeviceCallback* newCallback)
{
    if (newCallback != nullptr)
        newCallback->audioDeviceAboutToStart (this);
    callback = newCallback;
}

// The pointer is cleared before the call, so closing after a stop does not tell the callback
// twice.
void FakeAudioDevice::stop()
{
    if (auto* old = std::exchange (callback, nullptr))
        old->audioDeviceStopped();
}

void FakeAudioDevice::runBlocks (int count)
{
    const int delay = setup.inputLatency + setup.outputLatency;
    const int size = line.getNumSamples();
    const int looped = std::min (setup.inputs.size(), line.getNumChannels());
    // The callback is tested before each block, so one that stops the device ends the run early.
    for (int b = 0; b < count && callback != nullptr; ++b)
    {
        // Inputs beyond the looped channels stay silent.
        inputBlock.clear();
        if (setup.loopback)
            for (int ch = 0; ch < looped; ++ch)
                for (int i = 0; i < block; ++i)
                    inputBlock.setSample (ch, i, line.getSample (ch, (int)((written + i - delay + size * 4) % size)));
        runOneBlock (setup.loopback);
    }
}

// The signal gets the running sample position, not one that starts again with each call. Nothing
// is written to the loop here.
void FakeAudioDevice::runBlocksWithInput (int count, const std::function<float (juce::int64, int)>& signal)
{
    for (int b = 0; b < count && callback != nullptr; ++b)
    {
        for (int ch = 0; ch < setup.inputs.size(); ++ch)
            for (int i = 0; i < block; ++i)
                inputBlock.setSample (ch, i, signal (written + i, ch));
        runOneBlock (false);
    }
}

void FakeAudioDevice::runOneBlock (bool feedLoop)
{
    outputBlock.clear();
    callback->audioDeviceIOCallbackWithContext (inputBlock.getArrayOfReadPointers(), setup.inputs.size(),
                                                outputBlock.getArrayOfWritePointers(), setup.outputs.size(), block, {});
    if (feedLoop)
    {
        const int size = line.getNumSamples();
        for (int ch = 0; ch < line.getNumChannels(); ++ch)
            for (int i = 0; i < block; ++i)
                line.setSample (ch, (int)((written + i) % size), outputBlock.getSample (ch, i));
    }
    if (setup.recordsFirstOutput)
        recording.insert (recording.end(), outputBlock.getReadPointer (0), outputBlock.getReadPointer (0) + block);
    // Moved on last, since the input, the loop and the signal all count from the block's first
    // sample.
    written += block;
}

juce::Range<float> FakeAudioDevice::lastBlockRange() const
{
    return juce::FloatVectorOperations::findMinAndMax (outputBlock.getReadPointer (0), block);
}

FakeDeviceType::FakeDeviceType (FakeDeviceSetup setupToUse, bool hasDevice)
    : juce::AudioIODeviceType (setupToUse.typeName), setup (std::move (setupToUse)), withDevice (hasDevice)
{
}

FakeDeviceType::FakeDeviceType (juce::StringArray ins, juce::StringArray outs, juce::Array<double> rates,
                                bool hasDevice)
    : FakeDeviceType (
          FakeDeviceSetup { .inputs = std::move (ins), .outputs = std::move (outs), .rates = std::move (rates) },
          hasDevice)
{
}

juce::StringArray FakeDeviceType::getDeviceNames (bool) const
{
    return withDevice ? juce::StringArray { setup.deviceName } : juce::StringArray();
}

juce::AudioIODevice* FakeDeviceType::createDevice (const juce::String& out, const juce::String& in)
{
    // One matching name is enough, as the same device serves both directions.
    if (!withDevice || (out != setup.deviceName && in != setup.deviceName))
        return nullptr;
    lastCreated = new FakeAudioDevice (setup);
    return lastCreated;
}

bool openFakeDevice (juce::AudioDeviceManager& manager, juce::StringArray ins, juce::StringArray outs,
                     juce::Array<double> rates)
{
    // The type must be registered before it can be chosen by name.
    manager.addAudioDeviceType (
        std::make_unique<FakeDeviceType> (std::move (ins), std::move (outs), std::move (rates)));
    manager.setCurrentAudioDeviceType ("Fake", true);
    return manager.getCurrentAudioDevice() != nullptr;
}
} // namespace nq::test
