#include "nq/dsp/delay/BucketBrigadeResidue.h"

#include "nq/dsp/core/PolynomialMath.h"
#include "nq/dsp/generators/RandomUnit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

namespace nq::dsp::delay
{
namespace
{
double level (double volts) noexcept { return std::isfinite (volts) ? std::clamp (volts, 0.0, 10.0) : 0.0; }

/** sin (2 pi turn) for a turn from 0 to 1: the odd Taylor series to the 13th power over a quarter
    turn either side of 0 (within 1e-9), cheaper per sample than libm's sine. For one turn or several
    side by side (a vector of doubles), each lane as one alone. */
template <typename Turn>
[[gnu::always_inline]] inline Turn sineOfTurn (Turn turn) noexcept
{
    // sin (2 pi turn) = -sin (pi y) with y = 2 turn - 1, and sin (pi y) = sin (pi (1 - y)).
    const Turn whole = 2.0 * turn - 1.0;
    const Turn y = whole > 0.5 ? 1.0 - whole : (whole < -0.5 ? -1.0 - whole : whole);
    const Turn t = std::numbers::pi * y;
    const Turn t2 = t * t;
    // Each factor's reciprocal is a constant: six multiplications in the chain, not six divisions.
    const Turn series =
        1.0 -
        t2 * (1.0 / 6.0) *
            (1.0 - t2 * (1.0 / 20.0) *
                       (1.0 - t2 * (1.0 / 42.0) *
                                  (1.0 - t2 * (1.0 / 72.0) * (1.0 - t2 * (1.0 / 110.0) * (1.0 - t2 * (1.0 / 156.0))))));
    return -t * series;
}

constexpr std::size_t runLength = 16; // samples whose sines a run works out together

/** Each sample's residue into out from its hiss's bits (as the noise source gave them) and, with
    `leaks`, its leakage: its fade from its ticks a sample, times the level and the sine of its turn,
    Lanes (two or four) samples at a time; returns how many it took (whole sets of lanes). The bits
    over 8 fit an int, so their conversion is the one the sample alone makes, and the lanes'
    a < b ? a : b is the comparison std::min (1, fade) makes: each lane gives what the sample alone
    gives, to the bit. */
template <typename Lanes, typename Words, typename Ints, bool leaks>
[[gnu::always_inline]] inline std::size_t addResidue (double noise, double leakage, const std::uint32_t* bits,
                                                      const double* turn, const double* ticks, double* out,
                                                      std::size_t n) noexcept
{
    constexpr std::size_t width = sizeof (Lanes) / sizeof (double);
    static_assert (sizeof (Words) == width * sizeof (std::uint32_t) && sizeof (Ints) == sizeof (Words));
    const Lanes one = Lanes {} + 1.0;
    std::size_t i = 0;
    for (; i + width <= n; i += width)
    {
        Words word;
        std::memcpy (&word, bits + i, sizeof (word));
        const Ints above = reinterpret_cast<Ints> (word >> 8);
        Lanes sum = noise * (__builtin_convertvector(above, Lanes) * 0x1p-23 - 1.0);
        if constexpr (leaks)
        {
            Lanes at, turns;
            std::memcpy (&at, ticks + i, sizeof (at));
            std::memcpy (&turns, turn + i, sizeof (turns));
            const Lanes fade = (0.5 - at) / 0.1;
            const Lanes level = leakage * (fade < one ? fade : one);
            sum += level * sineOfTurn (turns);
        }
        std::memcpy (out + i, &sum, sizeof (sum));
    }
    return i;
}

using Quad = double __attribute__ ((vector_size (32)));
using PairWords = std::uint32_t __attribute__ ((vector_size (8)));
using QuadWords = std::uint32_t __attribute__ ((vector_size (16)));
using PairInts = std::int32_t __attribute__ ((vector_size (8)));
using QuadInts = std::int32_t __attribute__ ((vector_size (16)));

template <bool leaks>
std::size_t addResiduePairs (double noise, double leakage, const std::uint32_t* bits, const double* turn,
                             const double* ticks, double* out, std::size_t n) noexcept
{
    return addResidue<poly::Doubles, PairWords, PairInts, leaks> (noise, leakage, bits, turn, ticks, out, n);
}

// The same operations lane by lane (no fused multiply-add), four at a time.
template <bool leaks>
__attribute__ ((target ("avx2"))) std::size_t addResidueQuads (double noise, double leakage, const std::uint32_t* bits,
                                                               const double* turn, const double* ticks, double* out,
                                                               std::size_t n) noexcept
{
    return addResidue<Quad, QuadWords, QuadInts, leaks> (noise, leakage, bits, turn, ticks, out, n);
}

// Asked once when the library loads, so that no audio thread waits on a first call's guard.
const bool residueRunsAvx2 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}();
} // namespace

void BucketBrigadeResidue::prepare (double sampleRate, double noiseRmsVolts, double leakageVolts) noexcept
{
    period = sampleRate > 0.0 && std::isfinite (sampleRate) ? 1.0 / sampleRate : 0.0;
    noise = std::sqrt (3.0) * level (noiseRmsVolts);
    leakage = level (leakageVolts);
    reset();
}

void BucketBrigadeResidue::reset() noexcept
{
    phase = 0.0;
    random = generators::Xorshift32 (seed);
}

double BucketBrigadeResidue::next (double clockHz) noexcept
{
    if (isSilent())
        return 0.0;
    double out = noise * generators::toBipolar24 (random.next());
    const double ticks = clockHz * period; // clock cycles per sample
    if (leakage > 0.0 && std::isfinite (ticks) && ticks > 0.0 && ticks < 0.5)
    {
        phase += ticks; // under half a turn a sample
        if (phase >= 1.0)
            phase -= 1.0;
        // Full below 0.4 cycles per sample, none from 0.5 (the sample rate's half) on.
        const double fade = std::min (1.0, (0.5 - ticks) / 0.1);
        out += leakage * fade * sineOfTurn (phase);
    }
    return out;
}

void BucketBrigadeResidue::next (std::span<const double> clockHz, std::span<double> out) noexcept
{
    const std::size_t n = std::min (clockHz.size(), out.size());
    if (isSilent())
    {
        std::fill_n (out.begin(), n, 0.0);
        return;
    }
    if (leakage > 0.0)
        nextRun<true> (clockHz.first (n), out);
    else
        nextRun<false> (clockHz.first (n), out);
}

template <bool leaks>
void BucketBrigadeResidue::nextRun (std::span<const double> clockHz, std::span<double> out) noexcept
{
    // The hiss's source and the leakage's phase run on sample by sample, as next does, in locals; the
    // hiss's levels, the fades and the sines then go two or four at a time. A sample whose clock leaks
    // nothing takes the fade of half a tick a sample (0, exactly) and a turn of 0: it adds its sine
    // at level 0, and the hiss stays as it is. A clock leaks inside (0, 0.5) ticks a sample alone:
    // the comparisons leave out the clocks that are not finite.
    const std::size_t n = clockHz.size();
    auto source = random;
    double at = phase;
    const double samplePeriod = period;
    for (std::size_t from = 0; from < n; from += runLength)
    {
        const std::size_t m = std::min (runLength, n - from);
        std::array<std::uint32_t, runLength> bits;
        std::array<double, runLength> turn, ticksAt;
        for (std::size_t i = 0; i < m; ++i)
        {
            bits[i] = source.next();
            if constexpr (leaks)
            {
                const double ticks = clockHz[from + i] * samplePeriod;
                const bool leaking = ticks > 0.0 && ticks < 0.5;
                if (leaking)
                {
                    at += ticks;
                    if (at >= 1.0)
                        at -= 1.0;
                }
                turn[i] = leaking ? at : 0.0;
                ticksAt[i] = leaking ? ticks : 0.5;
            }
        }
        double* const into = out.data() + from;
        std::size_t i = residueRunsAvx2
                            ? addResidueQuads<leaks> (noise, leakage, bits.data(), turn.data(), ticksAt.data(), into, m)
                            : 0;
        i += addResiduePairs<leaks> (noise, leakage, bits.data() + i, turn.data() + i, ticksAt.data() + i, into + i,
                                     m - i);
        if (i < m)
        {
            into[i] = noise * generators::toBipolar24 (bits[i]);
            if constexpr (leaks)
                into[i] += leakage * std::min (1.0, (0.5 - ticksAt[i]) / 0.1) * sineOfTurn (turn[i]);
        }
    }
    random = source;
    phase = at;
}
} // namespace nq::dsp::delay
