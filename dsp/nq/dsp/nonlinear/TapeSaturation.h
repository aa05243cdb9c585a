#pragma once

#include "nq/dsp/nonlinear/HalfbandOversampler.h"
#include "nq/dsp/filters/Biquad.h"
#include "nq/dsp/filters/OnePole.h"

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace nq::dsp::nonlinear
{
/** Stereo tape stage: biased tanh saturation at four times the rate, a DC
    blocker, an 80 Hz head-bump peak, a tone low-pass and a dry mix delayed
    to line up with the oversampler's latency. */
class TapeSaturation
{
public:
    /** Allocates: oversamplers, dry rings and scratch for maxBlockSize (at
        least 1). Sets the tone to 20 kHz (owners set it again), resets. */
    void prepare (double sampleRate, std::size_t maxBlockSize);
    void reset() noexcept;

    /** Input gain 10^(dB/20), half of it taken back after the curve. */
    void setDriveDb (float dB) noexcept;
    /** 0..1 gives an operating offset of 0..0.5. */
    void setBias (float bias) noexcept;
    /** Gain of the 80 Hz peak (Q 0.9); recomputed only when it changes. */
    void setBumpDb (float dB) noexcept;
    /** Cutoff of the one-pole tone low-pass, 1 Hz .. 0.49 fs. */
    void setToneHz (float hz) noexcept;
    void setOutputDb (float dB) noexcept;
    void setMix (float mix) noexcept;

    /** The static curve; usable before prepare. */
    float shape (float x) const noexcept;
    /** The oversampler's latency: 41 samples. */
    std::size_t getLatencySamples() const noexcept;

    /** In place, in chunks of at most the prepared block size; count = left's size. */
    void process (std::span<float> left, std::span<float> right) noexcept;

private:
    struct Channel
    {
        HalfbandOversampler oversampler;
        std::vector<float> dryRing;
        std::size_t dryPosition = 0;
        filters::Biquad<float> bump;
        filters::OnePole tone;
        filters::OnePole dcBlocker;
        std::vector<float> scratch;
    };

    void updateBump() noexcept;
    void processChunk (Channel& channel, std::span<float> samples) noexcept;

    std::array<Channel, 2> channels;
    double sampleRate = 48000.0;
    std::size_t maxBlock = 0;
    float drive = 1.0f;
    float compensation = 1.0f;
    float offset = 0.0f;
    float bumpDb = 2.0f;
    float output = 1.0f;
    float mix = 1.0f;
};
} // namespace nq::dsp::nonlinear
