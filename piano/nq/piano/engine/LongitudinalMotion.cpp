/*
 * Adds a nonlinear ring to a key's sound: the signal is smoothed, squared and scaled, its running
 * average is taken away, and the remainder drives two damped rotating resonances. configure() must
 * come first, since a gain of zero makes needsBlock() turn the block down. add() asks needsBlock()
 * itself and runs one key in scalar form. addTogether() runs up to eight keys through the same
 * Step template, one per vector lane, and leaves that question to its caller. Both paths copy the
 * states into a Step, run it and copy them back, so a key may change between them from block to
 * block.
 */
#include "nq/piano/engine/LongitudinalMotion.h"

#include "nq/dsp/core/LaneMath.h"
#include "nq/piano/engine/ChorusKernels.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <immintrin.h>
#include <numbers>

// The 8-wide loops pass vectors between inlined helpers only.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace nq::piano
{
namespace
{
using dsp::lanes::Lanes;
using dsp::lanes::load;
using dsp::lanes::store;

/** The largest magnitude in a block, four samples at a time in two registers (a NaN counts for nothing, as
    with std::max: the packed maximum gives its second operand then). */
float peakOf (std::span<const float> x) noexcept
{
    // Clearing the sign bit gives the absolute value without a branch.
    const __m128 magnitudeMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    __m128 a = _mm_setzero_ps(), b = _mm_setzero_ps();
    std::size_t j = 0;
    for (; j + 8 <= x.size(); j += 8)
    {
        a = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (x.data() + j), magnitudeMask), a);
        b = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (x.data() + j + 4), magnitudeMask), b);
    }
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, _mm_max_ps (a, b));
    float peak = std::max (std::max (lanes[0], lanes[1]), std::max (lanes[2], lanes[3]));
    for (; j < x.size(); ++j)
        peak = std::max (peak, std::abs (x[j]));
    return peak;
}

/** One sample of the motion for one key or one lane per key: the same operations in the same order. */
template <typename T>
struct Step
{
    // add() fills this aggregate by position, so the order of the fields, coefficients first and
    // states after them, must match its initialiser.
    T smoothing, squaring, gain, pr1, pi1, g1, pr2, pi2, g2;
    T sm, average, re1, im1, re2, im2;

    [[gnu::always_inline]] inline T operator() (T x) noexcept
    {
        sm += (x - sm) * smoothing;
        const T square = gain * sm * sm;
        average += (square - average) * squaring;
        const T d = square - average; // the squared motion without its slow part
        // Both new parts need the old re1 and im1, so they wait in temporaries until the pair is
        // complete; writing re1 first would corrupt the rotation.
        const T nextRe1 = pr1 * re1 - pi1 * im1 + g1 * d;
        const T nextIm1 = pi1 * re1 + pr1 * im1;
        re1 = nextRe1;
        im1 = nextIm1;
        const T nextRe2 = pr2 * re2 - pi2 * im2 + g2 * d;
        const T nextIm2 = pi2 * re2 + pr2 * im2;
        re2 = nextRe2;
        im2 = nextIm2;
        // The unsmoothed input passes through unchanged; the squared remainder and the imaginary
        // parts of both resonances, already advanced for this sample, are added to it.
        return x + (d + im1 + im2);
    }
};

/** Lane q of result s is v[q][s]: eight keys' samples s..s+7 become eight samples of eight lanes, and back. */
[[gnu::always_inline]] inline void transpose (Lanes* v) noexcept
{
    Lanes t[8];
    for (int q = 0; q < 8; q += 2)
    {
        // Three rounds of interleaving. For sample 0, t[0] starts with v[0][0], v[1][0]; u[0] then
        // starts with sample 0 of keys 0 to 3, and the last round joins it with u[4] to give
        // sample 0 of keys 0 to 7 in v[0].
        t[q] = __builtin_shufflevector (v[q], v[q + 1], 0, 8, 1, 9, 4, 12, 5, 13);
        t[q + 1] = __builtin_shufflevector (v[q], v[q + 1], 2, 10, 3, 11, 6, 14, 7, 15);
    }
    Lanes u[8];
    for (int q = 0; q < 8; q += 4)
        for (int h = 0; h < 2; ++h)
        {
            u[q + 2 * h] = __builtin_shufflevector (t[q + h], t[q + h + 2], 0, 1, 8, 9, 4, 5, 12, 13);
            u[q + 2 * h + 1] = __builtin_shufflevector (t[q + h], t[q + h + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        }
    for (int q = 0; q < 4; ++q)
    {
        v[q] = __builtin_shufflevector (u[q], u[q + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        v[q + 4] = __builtin_shufflevector (u[q], u[q + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

/** Eight lanes of keys; lanes without a key run on zeros into a sink. */
[[gnu::always_inline]] inline void addTogetherBody (float* const* x, Step<Lanes>& step, std::size_t n) noexcept
{
    std::size_t s = 0;
    for (; s + 8 <= n; s += 8)
    {
        // All eight keys are read before anything is written back, so the unused lanes can share
        // one sink.
        Lanes v[8];
#pragma GCC unroll 8
        for (int q = 0; q < 8; ++q)
            v[q] = load (x[q] + s);
        transpose (v);
#pragma GCC unroll 8
        // These steps must run in sample order, because each one starts from the states the last
        // one left.
        for (int i = 0; i < 8; ++i)
            v[i] = step (v[i]);
        transpose (v);
#pragma GCC unroll 8
        for (int q = 0; q < 8; ++q)
            store (x[q] + s, v[q]);
    }
    // Samples left after the groups of eight are gathered across the keys one at a time: n = 20
    // gives two groups and four single samples.
    for (; s < n; ++s)
    {
        Lanes v;
        for (int q = 0; q < 8; ++q)
            v[q] = x[q][s];
        v = step (v);
        for (int q = 0; q < 8; ++q)
            x[q][s] = v[q];
    }
}

void addTogetherBaseline (float* const* x, Step<Lanes>& step, std::size_t n) noexcept { addTogetherBody (x, step, n); }

// The shared body is forced inline so that it is compiled here with AVX2 and FMA. Call this only
// when the current path is avx2, as the processor may lack these instructions otherwise.
[[gnu::target ("avx2,fma")]] void addTogetherAvx2 (float* const* x, Step<Lanes>& step, std::size_t n) noexcept
{
    addTogetherBody (x, step, n);
}
} // namespace

void LongitudinalMotion::configure (const NoteParameters& note, double coupling, double t) noexcept
{
    using std::numbers::pi;
    // A string count below one is taken as one, but the tension must not be zero, since its square
    // is in the divisor.
    gain = (float)(coupling * note.axialStiffness / (std::max (note.strings, 1) * 2.0 * note.tension * note.tension));
    // One-pole coefficient for a 7 kHz corner: at 48 kHz the exponent is about -0.916, which gives
    // about 0.6.
    smoothingCoefficient = (float)(1.0 - std::exp (-2.0 * pi * 7000.0 * t));
    // The average follows at four times the note's frequency but never below 150 Hz: a 27.5 Hz
    // note would give 110 and gets 150, while 440 Hz gives 1760.
    squareCoefficient = (float)(1.0 - std::exp (-2.0 * pi * std::max (4.0 * note.frequency, 150.0) * t));

    const auto design = [t] (double f)
    {
        Resonance r;
        // Above 0.4 of the sample rate the resonance stays all zero and silent. At 48 kHz the
        // limit is 19200 Hz, so a 12 kHz resonance sounds while its octave at 24 kHz is dropped.
        if (f <= 0.4 / t)
        {
            const double radius = std::exp (-(pi * f / 40.0) * t);
            r.poleRe = (float)(radius * std::cos (2.0 * pi * f * t));
            r.poleIm = (float)(radius * std::sin (2.0 * pi * f * t));
            // Scaling by 1 - radius offsets the longer build-up of a pole nearer the unit circle,
            // so the level at resonance stays roughly even across frequencies.
            r.gain = (float)(8.0 * (1.0 - radius));
        }
        return r;
    };
    first = design (note.longitudinalFrequency);
    second = design (2.0 * note.longitudinalFrequency);
}

void LongitudinalMotion::clear() noexcept
{
    smoothed = squareAverage = 0.0f;
    first.stateRe = first.stateIm = second.stateRe = second.stateIm = 0.0f;
}

bool LongitudinalMotion::needsBlock (std::span<const float> strings) noexcept
{
    if (gain <= 0.0f)
        return false;
    const float peak = peakOf (strings);
    if (gain * peak < 0.001f && std::abs (first.stateRe) + std::abs (second.stateRe) <= 1e-7f)
    {
        // Starting the smoother from the last skipped sample avoids a false jump, which would be
        // squared into the resonances when the next block is rendered.
        if (!strings.empty())
            smoothed = strings.back();
        return false;
    }
    return true;
}

void LongitudinalMotion::add (std::span<float> strings) noexcept
{
    if (!needsBlock (strings))
        return;
    // The states live in locals: the output is float as they are, so written through the members every
    // sample would go through memory and each step would wait on its own store.
    Step<float> step { smoothingCoefficient, squareCoefficient, gain,          first.poleRe,   first.poleIm,
                       first.gain,           second.poleRe,     second.poleIm, second.gain,    smoothed,
                       squareAverage,        first.stateRe,     first.stateIm, second.stateRe, second.stateIm };
    for (float& x : strings)
        x = step (x);
    smoothed = step.sm;
    squareAverage = step.average;
    first.stateRe = step.re1;
    first.stateIm = step.im1;
    second.stateRe = step.re2;
    second.stateIm = step.im2;
}

void LongitudinalMotion::addTogether (LongitudinalMotion* const* motions, float* const* strings, std::size_t count,
                                      std::size_t n) noexcept
{
    constexpr std::size_t maxBlock = 256;
    // Callers must split longer blocks: where assertions are compiled out, keys and samples beyond
    // the limits are left as they were.
    assert (count <= maxTogether && n <= maxBlock);
    count = std::min (count, maxTogether);
    n = std::min (n, maxBlock);
    alignas (32) float sink[maxBlock] {};
    float* x[maxTogether];
    // Lanes without a key keep zero coefficients and states, so the sink stays zero however often
    // it is read and written.
    Step<Lanes> step {};
    for (std::size_t q = 0; q < maxTogether; ++q)
    {
        x[q] = q < count ? strings[q] : sink;
        if (q >= count)
            continue;
        const auto& m = *motions[q];
        step.smoothing[q] = m.smoothingCoefficient;
        step.squaring[q] = m.squareCoefficient;
        step.gain[q] = m.gain;
        step.pr1[q] = m.first.poleRe;
        step.pi1[q] = m.first.poleIm;
        step.g1[q] = m.first.gain;
        step.pr2[q] = m.second.poleRe;
        step.pi2[q] = m.second.poleIm;
        step.g2[q] = m.second.gain;
        step.sm[q] = m.smoothed;
        step.average[q] = m.squareAverage;
        step.re1[q] = m.first.stateRe;
        step.im1[q] = m.first.stateIm;
        step.re2[q] = m.second.stateRe;
        step.im2[q] = m.second.stateIm;
    }
    if (currentKernelPath() == KernelPath::avx2)
        addTogetherAvx2 (x, step, n);
    else
        addTogetherBaseline (x, step, n);
    // Only lanes with a key are copied back. The motions must be distinct objects, or the last
    // lane would overwrite the states of the others.
    for (std::size_t q = 0; q < count; ++q)
    {
        auto& m = *motions[q];
        m.smoothed = step.sm[q];
        m.squareAverage = step.average[q];
        m.first.stateRe = step.re1[q];
        m.first.stateIm = step.im1[q];
        m.second.stateRe = step.re2[q];
        m.second.stateIm = step.im2[q];
    }
}
} // namespace nq::piano
