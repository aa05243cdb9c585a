#pragma once

#include "nq/dsp/filters/Biquad.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace nq::dsp::filters
{
/** Four peaking bands in series on a stereo pair; each band adds to its
    static gain a dynamic gain that grows with the level of its own region
    (a band-pass detector) over the 12 dB above its threshold, up to its range. */
class DynamicEq
{
public:
    static constexpr std::size_t numBands = 4;

    struct Band
    {
        bool enabled = true;
        float frequencyHz = 1000.0f;
        float q = 1.5f;
        float gainDb = 0.0f;
        float thresholdDb = -24.0f;
        float rangeDb = 0.0f; ///< positive boosts, negative cuts

        bool operator== (const Band&) const = default;
    };

    /** Stores the rate, sets 5 ms / 120 ms detector speeds, tunes the detectors, resets. */
    void prepare (double sampleRate) noexcept;
    /** Clears filters and envelopes; the next sample recomputes every band. */
    void reset() noexcept;
    /** Index above 3 means 3; an unchanged record is ignored. */
    void setBand (std::size_t index, const Band& band) noexcept;
    /** In place over the shorter length. */
    void process (std::span<float> left, std::span<float> right) noexcept;
    /** The band's current dynamic gain in dB, without the static gain. */
    float getDynamicGainDb (std::size_t index) const noexcept;

private:
    static constexpr float recompute = 1000.0f;

    struct State
    {
        Band band;
        Biquad<float> detectorLeft, detectorRight;
        Biquad<float> peakLeft, peakRight;
        float envelope = 0.0f;
        float dynamicGainDb = 0.0f;
        float computedGainDb = recompute;
    };

    void updateDetector (State& state) noexcept;
    void updatePeak (State& state, float totalDb) noexcept;

    double sampleRate = 48000.0;
    std::array<State, numBands> bands;
    float attack = 0.0f;
    float release = 0.0f;
    std::int32_t counter = 0;
};
} // namespace nq::dsp::filters
