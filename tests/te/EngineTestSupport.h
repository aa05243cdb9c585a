#pragma once

#include <nq/te/EngineBehaviour.h>

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace nq::te::test
{
/** An engine behaviour that leaves the audio device closed, so a test chooses its device. */
struct ManualDevicesBehaviour : EngineBehaviour
{
    bool outOfProcessScans = false;
    bool autoInitialiseDeviceManager() override { return false; }
    bool canScanPluginsOutOfProcess() override { return outOfProcessScans; }
};

/** An audio device that runs only when the test hands it blocks. */
class FakeAudioDevice : public juce::AudioIODevice
{
public:
    FakeAudioDevice (juce::StringArray ins, juce::StringArray outs)
        : juce::AudioIODevice ("Fake", "Fake"), inputNames (std::move (ins)), outputNames (std::move (outs))
    {
    }

    juce::StringArray getOutputChannelNames() override { return outputNames; }
    juce::StringArray getInputChannelNames() override { return inputNames; }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256 }; }
    int getDefaultBufferSize() override { return 256; }

    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double, int) override
    {
        activeInputs = ins;
        activeOutputs = outs;
        activeInputs.setRange (inputNames.size(), 1024, false);
        activeOutputs.setRange (outputNames.size(), 1024, false);
        opened = true;
        return {};
    }

    void close() override { stop(); opened = false; }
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
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    /** Runs the device's callback for that many blocks of 256 samples. */
    void runBlocks (int count)
    {
        juce::AudioBuffer<float> in (std::max (1, inputNames.size()), 256), out (std::max (1, outputNames.size()), 256);
        in.clear();
        for (int i = 0; i < count && callback != nullptr; ++i)
            callback->audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), inputNames.size(),
                                                        out.getArrayOfWritePointers(), outputNames.size(), 256, {});
    }

private:
    juce::StringArray inputNames, outputNames;
    juce::BigInteger activeInputs, activeOutputs;
    juce::AudioIODeviceCallback* callback = nullptr;
    bool opened = false;
};

/** A device type with one fake device, or none at all. */
class FakeDeviceType : public juce::AudioIODeviceType
{
public:
    FakeDeviceType (juce::StringArray ins, juce::StringArray outs, bool hasDevice = true)
        : juce::AudioIODeviceType ("Fake"), inputNames (std::move (ins)), outputNames (std::move (outs)),
          withDevice (hasDevice)
    {
    }

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return withDevice ? juce::StringArray { "Fake" } : juce::StringArray(); }
    int getDefaultDeviceIndex (bool) const override { return withDevice ? 0 : -1; }
    int getIndexOfDevice (juce::AudioIODevice* d, bool) const override { return d != nullptr && withDevice ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }

    juce::AudioIODevice* createDevice (const juce::String& out, const juce::String& in) override
    {
        if (! withDevice || (out != "Fake" && in != "Fake"))
            return nullptr;
        lastCreated = new FakeAudioDevice (inputNames, outputNames);
        return lastCreated;
    }

    FakeAudioDevice* lastCreated = nullptr;

private:
    juce::StringArray inputNames, outputNames;
    bool withDevice;
};
} // namespace nq::te::test
