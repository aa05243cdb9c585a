#pragma once

#include "nq/dsp/filters/Biquad.h"

#include <array>
#include <cstddef>
#include <span>

namespace nq::dsp::filters
{
/** Splits one channel into two, three or four bands with fourth-order
    Linkwitz-Riley crossovers; the lower bands are phase-aligned through
    all-passes so that the bands sum to an all-pass of the input. */
class BandSplitter
{
public:
    static constexpr std::size_t maxBands = 4;

    /** Stores the rate, sets one crossover at 1000 Hz (two bands), resets. */
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    /** One to three ascending crossovers (more: the first three count). Each
        is held in 20 Hz .. 0.45 fs and at least 5 % above the one below.
        The filter states are kept. An empty list changes nothing. */
    void setCrossovers (std::span<const float> frequencies) noexcept;

    std::size_t getNumBands() const noexcept { return numBands; }

    /** The bands from lowest to highest; entries at and above the band count are 0. */
    std::array<float, maxBands> processSample (float x) noexcept;

private:
    void setCrossover (std::size_t index, double hz) noexcept;

    // 0-3 crossover 1 (LP, LP, HP, HP), 4-7 crossover 2, 8-11 crossover 3,
    // 12 all-pass at crossover 2 and 13 at crossover 3 for band 0, 14 at crossover 3 for band 1.
    std::array<Biquad<float>, 15> sections;
    double sampleRate = 48000.0;
    std::size_t numBands = 2;
};
} // namespace nq::dsp::filters
