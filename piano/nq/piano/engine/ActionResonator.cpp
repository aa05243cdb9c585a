#include "nq/piano/engine/ActionResonator.h"

#include "nq/dsp/core/LaneMath.h"
#include "nq/piano/engine/ChorusKernels.h"
#include "nq/dsp/generators/RandomUnit.h"
#include "nq/dsp/generators/Xorshift32.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::piano
{
namespace
{
#pragma GCC diagnostic ignored "-Wpsabi"
using dsp::lanes::Lanes;
using dsp::lanes::load;
using dsp::lanes::store;
using dsp::lanes::foldEight;
using dsp::lanes::laneSum;

/** A draw as a signed value in [-1, 1]. */
float signedDraw (std::uint32_t& x) noexcept
{
    x = dsp::generators::Xorshift32::advance (x);
    return dsp::generators::toSignedFloat (x);
}

double spectrumDb (const ActionResonator::Design& d, double f) noexcept
{
    if (d.spectrum == nullptr || d.spectrumSize == 0)
        return 0.0;
    const auto* p = d.spectrum;
    if (f <= p[0].first)
        return p[0].second;
    for (std::size_t k = 1; k < d.spectrumSize; ++k)
        if (f <= p[k].first)
            return p[k - 1].second + (p[k].second - p[k - 1].second) * std::log (f / p[k - 1].first) /
                                         std::log (p[k].first / p[k - 1].first);
    return p[d.spectrumSize - 1].second;
}

// The pulse's raised cosine turns as a phasor, one rotation a sample. Every so many samples of a contact's
// age it starts again from the exact angle, so rounding cannot build up and a section's length changes nothing.
constexpr std::int32_t exactEvery = 64;
static_assert ((exactEvery & (exactEvery - 1)) == 0);

using Counts = std::int32_t __attribute__ ((vector_size (32)));
using Words = std::uint32_t __attribute__ ((vector_size (32)));

/** Whether any lane is set, folded by halves. */
[[gnu::always_inline]] inline bool anyLane (Counts v) noexcept
{
    v |= __builtin_shufflevector (v, v, 4, 5, 6, 7, 0, 1, 2, 3);
    v |= __builtin_shufflevector (v, v, 2, 3, 0, 1, 6, 7, 4, 5);
    v |= __builtin_shufflevector (v, v, 1, 0, 3, 2, 5, 4, 7, 6);
    return v[0] != 0;
}
} // namespace

std::uint32_t ActionResonator::mixHash (std::uint32_t x) noexcept
{
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

double ActionResonator::unitHash (std::uint32_t x) noexcept { return (double)mixHash (x) * 0x1p-32; }

void ActionResonator::prepare (double sr, const Design& d) noexcept
{
    sampleRate = sr;
    modeCount = std::clamp<std::size_t> (d.modeCount, 2, maxModes);
    for (auto* a : { &frequency, &gain, &shape, &phase, &poleRe, &poleIm, &leftGain, &rightGain })
        a->fill (0.0f);
    tail = (std::int32_t) (d.lowDecay * 2.2 * sr);
    const double n1 = (double)(modeCount - 1);
    for (std::size_t j = 0; j < modeCount; ++j)
    {
        const auto o = (std::uint32_t) (977 * d.seed + 1 + 13 * (std::int32_t)j);
        // Evenly spread modes with a jitter of up to 0.35 of a step, geometrically spaced in frequency.
        const double u = std::clamp (((double)j + 0.7 * (unitHash (o) - 0.5)) / n1, 0.0, 1.0);
        const double f = std::min (0.45 * sr, d.lowHz * std::pow (d.highHz / d.lowHz, u));
        const double t60 = d.lowDecay * std::pow (d.highDecay / d.lowDecay, u);
        const double r = std::exp (-6.907755278982137 / (t60 * sr));
        frequency[j] = (float)f;
        gain[j] = (float)std::pow (10.0, (spectrumDb (d, f) + 5.0 * (unitHash (o + 1) - 0.5)) / 20.0);
        shape[j] = (float)(0.5 + 5.5 * unitHash (o + 2));
        phase[j] = (float)(2.0 * std::numbers::pi * unitHash (o + 4));
        const double w = 2.0 * std::numbers::pi * f / sr;
        poleRe[j] = (float)(r * std::cos (w));
        poleIm[j] = (float)(r * std::sin (w));
        // Equal-power pan; dividing by w turns the output into a displacement-like signal.
        const double P = 0.5 + 0.7 * (unitHash (o + 6) - 0.5);
        leftGain[j] = (float)(std::sqrt (2.0 * (1.0 - P)) / w);
        rightGain[j] = (float)(std::sqrt (2.0 * P) / w);
    }
    reset();
}

void ActionResonator::reset() noexcept
{
    stateRe.fill (0.0f);
    stateIm.fill (0.0f);
    for (auto& v : voices)
        v.active = false;
    activeMask = 0;
    activeVoices = 0;
    remaining = 0;
}

void ActionResonator::strike (const Contact& c) noexcept
{
    if (!(c.level > 0.0f) || modeCount == 0)
        return;

    std::size_t choice = maxVoices;
    for (std::size_t k = 0; k < maxVoices; ++k)
        if (!voices[k].active)
        {
            choice = k;
            break;
        }
    if (choice == maxVoices)
    {
        // All busy: cut the oldest sounding contact.
        choice = 0;
        for (std::size_t k = 0; k < maxVoices; ++k)
            if (voices[k].delay <= 0 && voices[k].age > voices[choice].age)
                choice = k;
    }
    else
    {
        ++activeVoices;
    }

    auto& v = voices[choice];
    v.active = true;
    activeMask |= std::uint64_t { 1 } << choice;
    v.age = 0;
    v.previous = 0.0f;
    v.delay = (std::int32_t) (sampleRate * std::max (c.delay, 0.0));
    v.length = std::max ((std::int32_t) (sampleRate * std::max (c.duration, 0.0)), (std::int32_t)4);
    v.amplitude = c.level / (float)v.length;
    v.noise = c.noise * std::sqrt ((float)v.length);
    v.noiseState = ((c.seed | 1u) * 0x9E3779B1u) | 1u;
    const float step = 2.0f * (float)std::numbers::pi / (float)v.length;
    v.stepRe = std::cos (step);
    v.stepIm = std::sin (step);

    constexpr std::array<float, 3> bandWeight { 1.0f, 0.6f, 0.35f };
    std::uint32_t x = c.seed | 1u;
    for (std::size_t j = 0; j < modeCount; ++j)
    {
        const float s = std::sin ((float)std::numbers::pi * shape[j] * c.position + phase[j]);
        const float m = (s < 0.0f ? -1.0f : (s > 0.0f ? 1.0f : 0.0f)) * (0.45f + 0.55f * std::abs (s));
        const float variation = 0.7f + 0.3f * std::abs (signedDraw (x));
        float e = 1.0f;
        if (c.bands[0] > 0.0f)
        {
            e = 0.0f;
            for (std::size_t k = 0; k < 3; ++k)
                if (c.bands[k] > 0.0f)
                {
                    const float octaves = std::log2 (frequency[j] / c.bands[k]) / 0.17f;
                    e = std::max (e, bandWeight[k] * std::exp (-0.5f * octaves * octaves));
                }
        }
        v.modeAmplitude[j] = m * gain[j] * variation * e;
    }
    // The forces are added eight modes at a time: the lanes past the count must add nothing.
    std::fill (v.modeAmplitude.begin() + (std::ptrdiff_t)modeCount, v.modeAmplitude.end(), 0.0f);
    lastVoice = choice;
    remaining = std::max (remaining, v.delay + v.length + tail);
}

template <std::size_t G, std::size_t U>
[[gnu::always_inline]] inline void ActionResonator::gatherEight (const std::uint8_t* order, const std::int32_t* first,
                                                                 std::size_t c, bool fresh) noexcept
{
    constexpr std::size_t used = U;
    // Up to eight contacts side by side, one to a lane, each lane turning its pulse exactly as one contact
    // alone would; a lane that waits, has ended or holds no contact adds a zero force, which changes no sum.
    Counts age {}, length {}, start {};
    Lanes previous {}, turnRe {}, turnIm {}, stepRe {}, stepIm {}, amplitude {}, noise {};
    Words noiseState {};
    const float* shapes[8] {};
    for (std::size_t q = 0; q < 8; ++q)
    {
        if (q >= used)
        {
            length[q] = -1;
            start[q] = (std::int32_t)c;
            continue;
        }
        const auto& v = voices[order[q]];
        age[q] = v.age;
        length[q] = v.length;
        start[q] = first[q];
        previous[q] = v.previous;
        turnRe[q] = v.turnRe;
        turnIm[q] = v.turnIm;
        stepRe[q] = v.stepRe;
        stepIm[q] = v.stepIm;
        amplitude[q] = v.amplitude;
        noise[q] = v.noise;
        noiseState[q] = v.noiseState;
        shapes[q] = v.modeAmplitude.data();
    }
    for (std::size_t s = 0; s < c; ++s)
    {
        const Counts active = (start <= (std::int32_t)s) & (age <= length);
        const Counts sounding = active & (age < length);
        const Counts exact = sounding & ((age & (exactEvery - 1)) == 0);
        if (anyLane (exact))
            for (std::size_t q = 0; q < used; ++q)
                if (exact[q] != 0)
                {
                    const float angle = 2.0f * (float)std::numbers::pi * ((float)age[q] + 0.5f) / (float)length[q];
                    turnRe[q] = std::cos (angle);
                    turnIm[q] = std::sin (angle);
                }
        Words drawn = noiseState ^ (noiseState << 13);
        drawn ^= drawn >> 17;
        drawn ^= drawn << 5;
        noiseState = sounding != 0 ? drawn : noiseState;
        // As the scalar draw: the bits as a signed number, scaled by a power of two after one rounding.
        const Lanes draw = __builtin_convertvector((Counts)drawn, Lanes) * 0x1p-31f;
        const Lanes e = sounding != 0 ? (1.0f - turnRe) * amplitude * (1.0f + noise * draw) : Lanes {};
        // The modes take the pulse's time derivative.
        const Lanes d = active != 0 ? e - previous : Lanes {};
        previous = active != 0 ? e : previous;
        const Lanes nextRe = turnRe * stepRe - turnIm * stepIm;
        const Lanes nextIm = turnIm * stepRe + turnRe * stepIm;
        turnRe = sounding != 0 ? nextRe : turnRe;
        turnIm = sounding != 0 ? nextIm : turnIm;
        age -= active;
        float* f = &force[s * 8 * G];
        Lanes sum[G];
        for (std::size_t g = 0; g < G; ++g)
            sum[g] = fresh ? Lanes {} : load (f + 8 * g);
#pragma GCC unroll 8
        for (std::size_t q = 0; q < used; ++q)
#pragma GCC unroll 4
            for (std::size_t g = 0; g < G; ++g)
                sum[g] = sum[g] + d[q] * load (shapes[q] + 8 * g);
        for (std::size_t g = 0; g < G; ++g)
            store (f + 8 * g, sum[g]);
    }
    for (std::size_t q = 0; q < used; ++q)
    {
        const auto index = order[q];
        auto& v = voices[index];
        v.age = age[q];
        v.previous = previous[q];
        v.turnRe = turnRe[q];
        v.turnIm = turnIm[q];
        v.noiseState = noiseState[q];
        if (v.age > v.length)
        {
            v.active = false;
            activeMask &= ~(std::uint64_t { 1 } << index);
            --activeVoices;
        }
    }
}

template <std::size_t G>
[[gnu::always_inline]] inline void ActionResonator::gatherSome (const std::uint8_t* order, const std::int32_t* first,
                                                                std::size_t used, std::size_t c, bool fresh) noexcept
{
    // The contacts' sums unrolled: with the count left to run time, the loop's own steps cost as much as the
    // multiply-adds.
    switch (used)
    {
        case 1: gatherEight<G, 1> (order, first, c, fresh); break;
        case 2: gatherEight<G, 2> (order, first, c, fresh); break;
        case 3: gatherEight<G, 3> (order, first, c, fresh); break;
        case 4: gatherEight<G, 4> (order, first, c, fresh); break;
        case 5: gatherEight<G, 5> (order, first, c, fresh); break;
        case 6: gatherEight<G, 6> (order, first, c, fresh); break;
        case 7: gatherEight<G, 7> (order, first, c, fresh); break;
        default: gatherEight<G, 8> (order, first, c, fresh); break;
    }
}

template <std::size_t G>
[[gnu::always_inline]] inline bool ActionResonator::gatherForces (std::size_t c) noexcept
{
    // The contacts that push within the chunk, in voice order, and the sample each starts on; every
    // sample's force adds them in that order, as one sample at a time would.
    std::uint8_t order[maxVoices];
    std::int32_t first[maxVoices];
    std::size_t count = 0;
    for (std::uint64_t pending = activeMask; pending != 0; pending &= pending - 1)
    {
        const auto index = (std::size_t)__builtin_ctzll (pending);
        auto& v = voices[index];
        const auto wait = (std::size_t)std::max (v.delay, 0);
        if (wait >= c)
        {
            v.delay -= (std::int32_t)c;
            continue;
        }
        v.delay = 0;
        order[count] = (std::uint8_t)index;
        first[count++] = (std::int32_t)wait;
    }
    if (count == 0)
        return false;
    // The first eight write every sample's forces, so the scratch needs no clearing.
    for (std::size_t b = 0; b < count; b += 8)
        gatherSome<G> (order + b, first + b, std::min<std::size_t> (8, count - b), c, b == 0);
    return true;
}

template <std::size_t G>
[[gnu::always_inline]] inline void ActionResonator::processBody (const Run& run) noexcept
{
    // The modes' states stay in registers across the section, eight modes to a vector.
    Lanes re[G], im[G];
    for (std::size_t g = 0; g < G; ++g)
    {
        re[g] = load (&stateRe[8 * g]);
        im[g] = load (&stateIm[8 * g]);
    }
    for (std::size_t c0 = 0; c0 < run.n; c0 += forceChunk)
    {
        const std::size_t c = std::min (forceChunk, run.n - c0);
        const bool pushed = activeMask != 0 && gatherForces<G> (c);
        // Eight samples' lanes are summed in one transpose, in the order each sample's own sum would take.
        Lanes l[8], r[8];
        for (std::size_t s = 0; s < c; ++s)
        {
            if (pushed)
                for (std::size_t g = 0; g < G; ++g)
                    re[g] = re[g] + load (&force[(s * G + g) * 8]);
            const auto q = s % 8;
            l[q] = Lanes {};
            r[q] = Lanes {};
            for (std::size_t g = 0; g < G; ++g)
            {
                const Lanes pr = load (&poleRe[8 * g]), pi = load (&poleIm[8 * g]);
                const Lanes nextIm = re[g] * pi + im[g] * pr;
                re[g] = re[g] * pr - im[g] * pi;
                im[g] = nextIm;
                l[q] += nextIm * load (&leftGain[8 * g]);
                r[q] += nextIm * load (&rightGain[8 * g]);
            }
            if (q == 7)
            {
                float* left = run.left + c0 + s - 7;
                float* right = run.right + c0 + s - 7;
                store (left, load (left) + run.gain * foldEight (l));
                store (right, load (right) + run.gain * foldEight (r));
            }
        }
        for (std::size_t s = c - c % 8; s < c; ++s)
        {
            run.left[c0 + s] += run.gain * laneSum (l[s % 8]);
            run.right[c0 + s] += run.gain * laneSum (r[s % 8]);
        }
    }
    for (std::size_t g = 0; g < G; ++g)
    {
        store (&stateRe[8 * g], re[g]);
        store (&stateIm[8 * g], im[g]);
    }
}

template <std::size_t G>
void ActionResonator::processBaseline (const Run& run) noexcept
{
    processBody<G> (run);
}

// No multiply-add contraction: both paths round alike.
template <std::size_t G>
[[gnu::target ("avx2")]] void ActionResonator::processAvx2 (const Run& run) noexcept
{
    processBody<G> (run);
}

void ActionResonator::process (std::span<float> left, std::span<float> right, float outGain) noexcept
{
    if (remaining <= 0)
        return;
    const std::size_t n = std::min (left.size(), right.size());
    const Run run { left.data(), right.data(), n, outGain };
    const bool avx2 = currentKernelPath() == KernelPath::avx2;
    // The groups of eight that hold the modes; the lanes past the count rest with no gain and no force.
    switch ((modeCount + 7) / 8)
    {
        case 1: avx2 ? processAvx2<1> (run) : processBaseline<1> (run); break;
        case 2: avx2 ? processAvx2<2> (run) : processBaseline<2> (run); break;
        case 3: avx2 ? processAvx2<3> (run) : processBaseline<3> (run); break;
        default: avx2 ? processAvx2<4> (run) : processBaseline<4> (run); break;
    }
    remaining -= (std::int32_t)n;
}
} // namespace nq::piano
