#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace nq::ampsim
{
/**
    What a rig with blown amplifiers sounds like: a sputtering, crackling distortion of the signal
    over hum and a decaying burst of noise, faded in and out over 30 ms. Audio thread, except
    `prepare` (not while `process` runs).
*/
class BlownAmpLayer
{
public:
    /** A rate not above 0 counts as 48000. Resets everything but the noise generator. */
    void prepare (double sampleRate) noexcept;

    /** Whether `process` changes anything: while blown or still fading out. */
    bool isActive (bool blown) const noexcept { return blown || blownLevel > 0.0f; }

    /** Mixes the layer into every channel; `startBurst` starts a new noise burst first. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples, bool blown, bool startBurst) noexcept;

    float getLevel() const noexcept { return blownLevel; }
    float getBurstLevel() const noexcept { return burstLevel; }
    double getSampleRate() const noexcept { return blownSampleRate; }

private:
    /** One step of the 32-bit xorshift, as a uniform number in 0..1. */
    float uniform() noexcept;

    double blownSampleRate = 48000.0;
    double humPhase = 0.0;
    float blownLevel = 0.0f;
    float burstLevel = 0.0f;
    float crackle = 0.0f;
    float sputterGain = 0.0f;
    float sputterTarget = 0.0f;
    std::int32_t sputterCountdown = 0;
    std::uint32_t noiseState = 0x2545F491u; // never reset, so each blow sounds a little different
};
} // namespace nq::ampsim
