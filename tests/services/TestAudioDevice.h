#pragma once

#include "nq/engine/EngineContext.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace nq::test
{
/** A stereo output device that runs only when the test hands it blocks, and keeps all it
    played. Its one rate is chosen by the test before it opens. */
class RecordingAudioDevice : public juce::AudioIODevice
{
public:
    static constexpr int block = 256;

    explicit RecordingAudioDevice (double rateToUse) : juce::AudioIODevice ("Recorder", "Recorder"), rate (rateToUse) {}

    juce::StringArray getOutputChannelNames() override { return { "left", "right" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { rate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { block }; }
    int getDefaultBufferSize() override { return block; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override;
    void close() override;
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback*) override;
    void stop() override;
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return block; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 0; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    /** Runs the callbacks for that many blocks on the calling thread; the left channel is kept. */
    void runBlocks (int count);
    /** Everything the left channel played since the last `clearRecording`. */
    const std::vector<float>& getRecording() const noexcept { return recording; }
    void clearRecording() { recording.clear(); }
    /** The last block's left channel. */
    juce::Range<float> lastBlockRange() const;

private:
    const double rate;
    juce::AudioBuffer<float> outputs { 2, block };
    std::vector<float> recording;
    juce::AudioIODeviceCallback* callback = nullptr;
    bool opened = false;
};

/** Makes the engine's audio device a `RecordingAudioDevice` of that rate; null when the
    framework would not open it. Stays until the engine goes. */
RecordingAudioDevice* useRecordingAudioDevice (engine::EngineContext&, double rate);
} // namespace nq::test
