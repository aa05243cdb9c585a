#include "nq/sfz/SincTable.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <memory>
#include <numbers>

namespace nq::sfz
{
namespace
{
double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; term > 1.0e-14 * sum; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

/** The windowed sinc at x, short of its scale (each row is scaled to sum to 1). */
double kernel (double x, int halfWidth, double beta, double cutoff)
{
    if (std::abs (x) >= halfWidth)
        return 0.0;
    const double y = 2.0 * cutoff * x;
    const double sinc = y == 0.0 ? 1.0 : std::sin (std::numbers::pi * y) / (std::numbers::pi * y);
    const double r = x / halfWidth;
    return sinc * besselI0 (beta * std::sqrt (1.0 - r * r));
}

// Kaiser's beta: the stop band's floor and the pass band's ripple, traded against the width of the
// transition. The stretched kernels take a little more: flat within 0.003 dB at every speed of a band.
constexpr double beta = 6.3, stretchedBeta = 7.0;

/** The speed a band of stretched kernels starts at. */
double bandSpeed (int band) { return std::exp2 (static_cast<double> (band) / SincTable::bandsPerOctave); }

struct Tables
{
    // Where images are heard the cut-off sits below half the rate, 40 dB down by there.
    SincTable wide, narrow, wideBelow, narrowBelow;
    std::array<std::vector<SincTable>, 2> stretched; // from 48 kHz up, below
};
} // namespace

/** Builds the tables (SincTable's constructor is private). */
struct SincTableBuilder
{
    static SincTable make (int halfWidth, double cutoff, int phases, double kaiserBeta = beta)
    {
        return SincTable (halfWidth, kaiserBeta, cutoff, phases);
    }

    /** A band's kernel over the output's rate: flat to 20 kHz at its lowest speed (20 kHz over
        the rate, p), cut off at its highest where what lies above the rate less 20 kHz folds
        into the audible band. A stretched kernel is smoother in proportion, so fewer phases
        keep the same precision. */
    static std::vector<SincTable> stretched (double outputRate, double halfWidthPerSpeed)
    {
        const double p = 20000.0 / outputRate;
        const double stopAtBandTop = (1.0 - p) / bandSpeed (1);
        std::vector<SincTable> bands;
        bands.reserve (SincTable::bands);
        for (int b = 0; b < SincTable::bands; ++b)
        {
            const double speed = bandSpeed (b);
            const int halfWidth = static_cast<int> (std::ceil (halfWidthPerSpeed * speed));
            const int phases = std::max (16, static_cast<int> (std::ceil (128.0 / speed)));
            bands.push_back (make (halfWidth, 0.5 * (p + stopAtBandTop) / speed, phases, stretchedBeta));
        }
        return bands;
    }

    static Tables build()
    {
        return Tables { make (22, 0.5, 256),
                        make (13, 0.5, 256),
                        make (SincTable::maxHalfWidth, 0.479, 256),
                        make (26, 0.465, 256),
                        { stretched (48000.0, SincTable::stretchedHalfWidth[0]),
                          stretched (44100.0, SincTable::stretchedHalfWidth[1]) } };
    }
};

namespace
{
const Tables& tables()
{
    static const Tables built = SincTableBuilder::build();
    return built;
}
} // namespace

const SincTable& SincTable::forRate (double rate, bool imagesHeard)
{
    const auto& t = tables();
    if (imagesHeard)
        return rate >= 47999.0 ? t.narrowBelow : t.wideBelow;
    return rate >= 47999.0 ? t.narrow : t.wide;
}

const SincTable& SincTable::forSpeed (double outputRate, double speed) noexcept
{
    const auto& family = tables().stretched[outputRate >= 47999.0 ? 0 : 1];
    // The band whose lowest speed lies at or below this one.
    const int band = std::clamp (static_cast<int> (std::floor (std::log2 (speed) * bandsPerOctave)), 0, bands - 1);
    return family[(std::size_t)band];
}

SincTable::SincTable (int width, double beta, double cutoff, int phaseCount)
    : halfWidth (width), taps ((2 * width + 3) / 4 * 4), phases (phaseCount)
{
    assert (halfWidth <= maxReach);
    // Row p holds the kernel for a point p / phases past frame 0, at frames -halfWidth + 1 onwards;
    // each row sums to exactly 1, so a constant passes unchanged whatever the fraction.
    const auto exactRow = [&] (int p)
    {
        std::vector<double> r ((std::size_t)taps);
        double sum = 0.0;
        for (int t = 0; t < taps; ++t)
            sum += r[(std::size_t)t] =
                kernel (t - halfWidth + 1 - static_cast<double> (p) / phases, halfWidth, beta, cutoff);
        for (auto& value : r)
            value /= sum;
        return r;
    };
    rows.resize ((std::size_t)phases * (std::size_t)taps);
    slopes.resize (rows.size());
    auto here = exactRow (0);
    for (std::size_t p = 0; p < (std::size_t)phases; ++p)
    {
        const auto next = exactRow (static_cast<int> (p) + 1);
        for (std::size_t t = 0; t < (std::size_t)taps; ++t)
        {
            rows[p * (std::size_t)taps + t] = static_cast<float> (here[t]);
            slopes[p * (std::size_t)taps + t] = static_cast<float> (next[t] - here[t]);
        }
        here = next;
    }
}
} // namespace nq::sfz
