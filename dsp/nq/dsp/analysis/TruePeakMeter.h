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
    float processSample (float x) noexcept
    {
        push (x);
        return currentPeak();
    }
    /** Stores the sample only: keeps the history current while nobody reads the peak. */
    void push (float x) noexcept
    {
        newest = newest == 0 ? taps - 1 : newest - 1;
        history[newest] = x;
        history[newest + taps] = x;
    }
    /** The largest magnitude of the four interpolated values at the newest sample. */
    float currentPeak() const noexcept;
    /** Largest processSample result over the span, 0 for an empty span. */
    float process (std::span<const float> samples) noexcept;

    float coefficient (std::size_t phase, std::size_t tap) const noexcept { return table[tap][phase]; }

private:
    // By tap, then phase, so that the four phases are summed side by side.
    alignas (16) std::array<std::array<float, phases>, taps> table {};
    // Newest first from `newest`, written twice so that the twelve read in a row.
    std::array<float, 2 * taps> history {};
    std::size_t newest = 0;
};
} // namespace nq::dsp::analysis
