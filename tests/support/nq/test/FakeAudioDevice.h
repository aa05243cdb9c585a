#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace nq::test
{
/** An audio device with real channel names and rates that runs its callback
    only when the test hands it blocks of 256 samples. */
class FakeAudioDevice : public juce::AudioIODevice
{
public:
    FakeAudioDevice (juce::StringArray ins, juce::StringArray outs, juce::Array<double> rates = { 48000.0 })
        : juce::AudioIODevice ("Fake Interface", "Fake"), inputNames (std::move (ins)), outputNames (std::move (outs)),
          sampleRates (std::move (rates))
    {
    }

    juce::StringArray getOutputChannelNames() override { return outputNames; }
    juce::StringArray getInputChannelNames() override { return inputNames; }
    juce::Array<double> getAvailableSampleRates() override { return sampleRates; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256 }; }
    int getDefaultBufferSize() override { return 256; }

    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double rate, int) override
    {
        activeInputs = ins;
        activeOutputs = outs;
        activeInputs.setRange (inputNames.size(), 1024, false);
        activeOutputs.setRange (outputNames.size(), 1024, false);
        currentRate = rate > 0.0 ? rate : sampleRates.getFirst();
        // Made here, so that running blocks allocates nothing itself.
        inputBlock.setSize (std::max (1, inputNames.size()), 256);
        outputBlock.setSize (std::max (1, outputNames.size()), 256);
        opened = true;
        return {};
    }

    void close() override
    {
        stop();
        opened = false;
    }
    bool isOpen() override { return opened; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        if (newCallback != nullptr)
            newCallback->audioDeviceAboutToStart (this);
        callback = newCallback;
    }

    void stop() override
    {
        if (auto* old = std::exchange (callback, nullptr))
            old->audioDeviceStopped();
    }

    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 256; }
    double getCurrentSampleRate() override { return currentRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    /** Runs the device's callback for that many blocks of silent input. */
    void runBlocks (int count)
    {
        for (int i = 0; i < count && callback != nullptr; ++i)
        {
            inputBlock.clear();
            callback->audioDeviceIOCallbackWithContext (inputBlock.getArrayOfReadPointers(), inputNames.size(),
                                                        outputBlock.getArrayOfWritePointers(), outputNames.size(), 256, {});
        }
    }

    /** What the callback wrote in the last block it ran. */
    const juce::AudioBuffer<float>& lastOutput() const { return outputBlock; }

private:
    juce::StringArray inputNames, outputNames;
    juce::Array<double> sampleRates;
    juce::BigInteger activeInputs, activeOutputs;
    juce::AudioBuffer<float> inputBlock, outputBlock;
    juce::AudioIODeviceCallback* callback = nullptr;
    double currentRate = 0.0;
    bool opened = false;
};

/** A device type "Fake" with the one fake device, or none at all. */
class FakeDeviceType : public juce::AudioIODeviceType
{
public:
    FakeDeviceType (juce::StringArray ins, juce::StringArray outs, juce::Array<double> rates = { 48000.0 },
                    bool hasDevice = true)
        : juce::AudioIODeviceType ("Fake"), inputNames (std::move (ins)), outputNames (std::move (outs)),
          sampleRates (std::move (rates)), withDevice (hasDevice)
    {
    }

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override
    {
        return withDevice ? juce::StringArray { "Fake Interface" } : juce::StringArray();
    }
    int getDefaultDeviceIndex (bool) const override { return withDevice ? 0 : -1; }
    int getIndexOfDevice (juce::AudioIODevice* d, bool) const override { return d != nullptr && withDevice ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }

    juce::AudioIODevice* createDevice (const juce::String& out, const juce::String& in) override
    {
        if (!withDevice || (out != "Fake Interface" && in != "Fake Interface"))
            return nullptr;
        lastCreated = new FakeAudioDevice (inputNames, outputNames, sampleRates);
        return lastCreated;
    }

    /** The device most recently handed to the manager, which owns it. */
    FakeAudioDevice* lastCreated = nullptr;

private:
    juce::StringArray inputNames, outputNames;
    juce::Array<double> sampleRates;
    bool withDevice;
};

/** Makes the fake device the manager's current one. */
inline bool openFakeDevice (juce::AudioDeviceManager& manager, juce::StringArray ins, juce::StringArray outs,
                            juce::Array<double> rates)
{
    manager.addAudioDeviceType (std::make_unique<FakeDeviceType> (std::move (ins), std::move (outs), std::move (rates)));
    manager.setCurrentAudioDeviceType ("Fake", true);
    return manager.getCurrentAudioDevice() != nullptr;
}
} // namespace nq::test
