#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <vector>

namespace nq::test
{
/** What a fake device offers and how it behaves. */
struct FakeDeviceSetup
{
    juce::String typeName = "Fake";
    juce::String deviceName = "Fake Interface";
    juce::StringArray inputs, outputs;
    juce::Array<double> rates { 48000.0 };
    int inputLatency = 0, outputLatency = 0;
    /** The inputs hear the output of the same number, delayed by both latencies, like a cable. */
    bool loopback = false;
    /** Keeps everything the first output played (growing a list, so it allocates). */
    bool recordsFirstOutput = false;
};

/** An audio device with real channel names and rates whose callback runs only when the
    test hands it blocks of `block` samples, on the test's own thread. */
class FakeAudioDevice : public juce::AudioIODevice
{
public:
    static constexpr int block = 256;

    explicit FakeAudioDevice (FakeDeviceSetup);

    juce::StringArray getOutputChannelNames() override { return setup.outputs; }
    juce::StringArray getInputChannelNames() override { return setup.inputs; }
    juce::Array<double> getAvailableSampleRates() override { return setup.rates; }
    juce::Array<int> getAvailableBufferSizes() override { return { block }; }
    int getDefaultBufferSize() override { return block; }
    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double rate, int) override;
    void close() override;
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback*) override;
    void stop() override;
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return block; }
    double getCurrentSampleRate() override { return currentRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return setup.outputLatency; }
    int getInputLatencyInSamples() override { return setup.inputLatency; }

    /** Runs the callback for that many blocks; the inputs hear silence, or the outputs when
        the device loops back. */
    void runBlocks (int count);
    /** Runs the callback for that many blocks with inputs of the test's own (a loop is cut). */
    void runBlocksWithInput (int count, const std::function<float (juce::int64 sample, int channel)>& signal);

    /** What the callback wrote in the last block it ran. */
    const juce::AudioBuffer<float>& lastOutput() const { return outputBlock; }
    /** The first output's range in the last block. */
    juce::Range<float> lastBlockRange() const;
    /** Samples the device has run. */
    juce::int64 getSamplesRun() const noexcept { return written; }
    /** Everything the first output played since the last `clearRecording`, when recording. */
    const std::vector<float>& getRecording() const noexcept { return recording; }
    void clearRecording() { recording.clear(); }

private:
    /** Runs the callback once on the prepared inputs; `feedLoop` keeps the outputs for the inputs to hear. */
    void runOneBlock (bool feedLoop);

    const FakeDeviceSetup setup;
    juce::BigInteger activeInputs, activeOutputs;
    juce::AudioBuffer<float> inputBlock, outputBlock, line;
    std::vector<float> recording;
    juce::int64 written = 0;
    juce::AudioIODeviceCallback* callback = nullptr;
    double currentRate = 0.0;
    bool opened = false;
};

/** A device type with the one fake device, or none at all. */
class FakeDeviceType : public juce::AudioIODeviceType
{
public:
    explicit FakeDeviceType (FakeDeviceSetup, bool hasDevice = true);
    /** The plain interface "Fake Interface" of a type "Fake". */
    FakeDeviceType (juce::StringArray ins, juce::StringArray outs, juce::Array<double> rates = { 48000.0 },
                    bool hasDevice = true);

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override;
    int getDefaultDeviceIndex (bool) const override { return withDevice ? 0 : -1; }
    int getIndexOfDevice (juce::AudioIODevice* d, bool) const override { return d != nullptr && withDevice ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String& out, const juce::String& in) override;

    /** The device most recently handed to the manager, which owns it. */
    FakeAudioDevice* lastCreated = nullptr;

private:
    const FakeDeviceSetup setup;
    const bool withDevice;
};

/** Makes the fake device the manager's current one. */
bool openFakeDevice (juce::AudioDeviceManager& manager, juce::StringArray ins, juce::StringArray outs,
                     juce::Array<double> rates);
} // namespace nq::test
