#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace nq::dsp::analysis
{
/** Inter-sample peak of one channel by four-times polyphase interpolation
    (a Hann-windowed sinc, 12 taps per phase, unit gain at DC per phase). */
class TruePeakMeter
{
public:
    static constexpr std::size_t phases = 4;
    static constexpr std::size_t taps = 12;

    TruePeakMeter();
    void reset() noexcept;

    /** Stores the sample and returns the largest magnitude of the four
        interpolated values at it (a NaN counts as 0). */
    float processSample(float x) noexcept;
    /** Largest processSample result over the span, 0 for an empty span. */
    float process(std::span<const float> samples) noexcept;

    float coefficient(std::size_t phase, std::size_t tap) const noexcept { return table[phase][tap]; }

private:
    std::array<std::array<float, taps>, phases> table {};
    std::array<float, taps> history {};
    std::size_t position = 0;
};
} // namespace nq::dsp::analysis
