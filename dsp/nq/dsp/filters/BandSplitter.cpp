/*
 * Splits a signal into two to four bands by peeling off the lowest band at each crossover and
 * handing the rest to the next. Each crossover owns four consecutive sections, two low-pass and
 * then two high-pass, and sections 12 to 14 are all-passes for phase alignment. setCrossovers sets
 * both the band count and the coefficients that processSample relies on.
 */
#include "nq/dsp/filters/BandSplitter.h"

#include "nq/dsp/filters/BiquadDesign.h"

#include <algorithm>

namespace nq::dsp::filters
{
namespace
{
// Two such second-order filters in series form a fourth-order Linkwitz-Riley slope, 6 dB down at
// the crossover, whose two bands sum to a flat magnitude.
constexpr double butterworthQ = 1.414213562373095 / 2.0;
}

void BandSplitter::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    const float single[] = { 1000.0f };
    setCrossovers (single);
    reset();
}

void BandSplitter::reset() noexcept
{
    for (auto& s : sections)
        s.reset();
}

void BandSplitter::setCrossover (std::size_t index, double hz) noexcept
{
    const auto lp = toFloat (designBiquad (FilterType::lowPass, sampleRate, hz, butterworthQ));
    const auto hp = toFloat (designBiquad (FilterType::highPass, sampleRate, hz, butterworthQ));
    const std::size_t first = index * 4;
    sections[first].setCoefficients (lp);
    sections[first + 1].setCoefficients (lp);
    sections[first + 2].setCoefficients (hp);
    sections[first + 3].setCoefficients (hp);
    const auto ap = toFloat (designBiquad (FilterType::allPass, sampleRate, hz, butterworthQ));
    // Section 12 serves band 0, which never passes through the second crossover; sections 13 and
    // 14 do the same for bands 0 and 1 at the third.
    if (index == 1)
        sections[12].setCoefficients (ap);
    if (index == 2)
    {
        sections[13].setCoefficients (ap);
        sections[14].setCoefficients (ap);
    }
}

void BandSplitter::setCrossovers (std::span<const float> frequencies) noexcept
{
    if (frequencies.empty())
        return;
    const std::size_t used = std::min<std::size_t> (frequencies.size(), 3);
    numBands = used + 1;
    const double top = 0.45 * sampleRate;
    double previous = 0.0;
    for (std::size_t i = 0; i < used; ++i)
    {
        const double wanted = frequencies[i];
        // Each crossover is kept at least 5% above the previous one, up to the top limit: 500 and
        // 500 become 500 and 525.
        const double e = i == 0 ? std::min (top, std::max (20.0, wanted))
                                : std::min (top, std::max ({ 1.05 * previous, 20.0, wanted }));
        setCrossover (i, e);
        previous = e;
    }
}

std::array<float, BandSplitter::maxBands> BandSplitter::processSample (float x) noexcept
{
    // Bands beyond the current count stay 0.
    std::array<float, maxBands> bands {};
    float rest = x;
    for (std::size_t i = 0; i + 1 < numBands; ++i)
    {
        const std::size_t first = i * 4;
        bands[i] = sections[first + 1].processSample (sections[first].processSample (rest));
        rest = sections[first + 3].processSample (sections[first + 2].processSample (rest));
    }
    bands[numBands - 1] = rest;
    // The later bands were phase-shifted by the second crossover, so band 0 gets the matching
    // all-pass; without it the bands would not sum flat.
    if (numBands >= 3)
        bands[0] = sections[12].processSample (bands[0]);
    if (numBands == 4)
    {
        bands[0] = sections[13].processSample (bands[0]);
        bands[1] = sections[14].processSample (bands[1]);
    }
    return bands;
}
} // namespace nq::dsp::filters
