#pragma once

#include "nq/dsp/generators/SineOscillator.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace nq::engine
{
/** A sine test tone on every output channel, for checking a device's output while it is
    chosen. The switches are set on the message thread and read by the audio thread. */
class TestToneSource : public juce::AudioSource
{
public:
    static constexpr float amplitude = 0.2f; // about -14 dB full scale

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override {}
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& block) override;

    /** Takes effect at the next block; while off, the source plays silence. */
    void setEnabled (bool shouldPlay) noexcept { enabled.store (shouldPlay); }
    /** Takes effect at the next enabled block, without a phase jump. */
    void setFrequency (double hz) noexcept { frequency.store (hz); }

private:
    dsp::generators::SineOscillator oscillator;
    std::atomic<bool> enabled { false };
    std::atomic<double> frequency { 440.0 };
};
} // namespace nq::engine
