/*
 * Simulates twelve snare wires that a moving head pushes against, and sums the buzz their contact
 * forces excite. The input is integrated twice into a head displacement; each wire is a damped
 * spring pushed by that displacement, and changes in its contact force drive its own resonant
 * filter. setTension draws the wires' constants and reset puts them at rest, so prepare runs them
 * in that order. Two kernels do the same arithmetic and share all state, so the path may change
 * between blocks.
 */
#include "nq/drums/model/SnareWires.h"

#include "nq/dsp/core/Avx2Clones.h"
#include "nq/dsp/generators/RandomUnit.h"
#include "nq/dsp/generators/Xorshift32.h"

#include <algorithm>
#include <cmath>

#include <immintrin.h>

namespace nq::drums
{
namespace
{
/** A sample's output from its four lane sums, in pairs, and the motion it adds to the level. */
inline float finishSample (__m128 outputs, __m128 motions, float& level) noexcept
{
    // _mm_store_ps needs 16-byte alignment. Both kernels end here, so the pairwise order of the
    // additions, and with it the rounding, is the same for each.
    alignas (16) float outputLanes[4], motionLanes[4];
    _mm_store_ps (outputLanes, outputs);
    _mm_store_ps (motionLanes, motions);
    const float out = (outputLanes[0] + outputLanes[1]) + (outputLanes[2] + outputLanes[3]);
    const float motion = (motionLanes[0] + motionLanes[1]) + (motionLanes[2] + motionLanes[3]);
    // A one-pole average of the wires' summed speeds and the output magnitude: each sample closes
    // 0.5% of the gap, so a steady input m settles at m.
    level = 0.995f * level + 0.005f * (motion + std::abs (out));
    return out;
}
} // namespace

void SnareWires::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    // Four substeps to a sample: at 48 kHz each lasts 1 / 192000 s. The substep loops in both
    // kernels have to match this 4.
    step = static_cast<float> (1.0 / (4.0 * sampleRate));
    leak = static_cast<float> (std::exp (-94.24777960769379 / sampleRate));
    driveGain = 2467401.0f;
    // Needs the new sample rate and comes before reset, which reads the offsets it draws. It
    // replaces an earlier tension, so a caller's own has to be set again after prepare.
    setTension (0.5);
    reset();
}

void SnareWires::reset() noexcept
{
    for (int j = 0; j < wires; ++j)
    {
        // The point where a wire's spring pulls with no force, as the restoring term is spring *
        // (position + offset).
        position[static_cast<std::size_t> (j)] = -offset[static_cast<std::size_t> (j)];
        velocity[static_cast<std::size_t> (j)] = 0.0f;
    }
    integrator1 = integrator2 = 0.0f;
    previousForce.fill (0.0f);
    y1.fill (0.0f);
    y2.fill (0.0f);
    energy = 0.0f;
}

double SnareWires::random() noexcept
{
    randomState = dsp::generators::Xorshift32::advance (randomState);
    return dsp::generators::toUnitDouble (randomState);
}

void SnareWires::setTension (double t) noexcept
{
    constexpr double twoPi = 6.283185307179586;
    // The values for tension 0, which also serve anything below it and a NaN. Above 1 the values
    // of tension 1 hold. In between all four rise linearly: 0.5 gives q 7, base 140, offsetScale
    // 0.045 and resonanceScale 1.
    double q = 4, base = 60, offsetScale = 0.015, resonanceScale = 0.85;
    if (t > 1.0)
    {
        q = 10, base = 220, offsetScale = 0.075, resonanceScale = 1.15;
    }
    else if (t >= 0.0)
    {
        q = 4 + 6 * t, base = 60 + 160 * t, offsetScale = 0.015 + 0.06 * t, resonanceScale = 0.85 + 0.3 * t;
    }
    for (std::size_t j = 0; j < wires; ++j)
    {
        // Three draws per wire scatter it around the common values, so the same tension set twice
        // gives different wires. At base 140 the springs' frequencies fall between 119 and 161 Hz.
        const double u1 = random(), u2 = random(), u3 = random();
        const double omega = (0.85 + 0.3 * u1) * base * twoPi;
        // For unit mass, the spring constant is omega squared, and 0.12 * omega is 6% of critical
        // damping, so a wire swings many times before it settles.
        spring[j] = static_cast<float> (omega * omega);
        damping[j] = static_cast<float> (0.12 * omega);
        // The offset preloads the wire: held near 0 by a still head, its spring presses with about
        // spring * offset. A tighter setting therefore needs a larger head movement to throw it
        // off.
        offset[j] = static_cast<float> ((0.8 + 0.4 * u2) * offsetScale);
        // The cap keeps the resonance below half the sample rate. At 48 kHz it is 21600 Hz and not
        // reached; at 22050 Hz it cuts in at 9922.5 Hz.
        const double r = std::min ((3000.0 + 7000.0 * u3) * resonanceScale, 0.45 * sampleRate);
        // The pole radius for a bandwidth of r / q: 7000 Hz with q 7 is 1000 Hz wide, giving 0.937
        // at 48 kHz. It stays below 1, so the filter always decays.
        const double rho = std::exp (-3.141592653589793 * r / (q * sampleRate));
        a1[j] = static_cast<float> (-2.0 * rho * std::cos (twoPi * r / sampleRate));
        a2[j] = static_cast<float> (rho * rho);
        // A narrower resonance builds up further, so its input is reduced by 1 - rho.
        b0[j] = static_cast<float> ((1.0 - rho) * 4e-8);
    }
}

float SnareWires::process (float input) noexcept
{
    float output = 0.0f;
    processBlock (&input, &output, 1);
    return output;
}

void SnareWires::setKernelPath (dsp::modal::KernelPath path) noexcept
{
    // processAvx2 would fault on a processor without AVX2, so an unavailable path falls back to
    // the baseline here and processBlock needn't check again.
    kernelPath = dsp::modal::detail::isAvailable (path) ? path : dsp::modal::KernelPath::baseline;
}

void SnareWires::processBlock (const float* input, float* output, int n) noexcept
{
    if (kernelPath == dsp::modal::KernelPath::avx2Fma)
        processAvx2 (input, output, n);
    else
        processBaseline (input, output, n);
}

NQ_AVX2_CLONES void SnareWires::processBaseline (const float* input, float* output, int n) noexcept
{
    const auto rate = static_cast<float> (sampleRate);
    // The twelve wires as three vectors of four; each operation rounds as its scalar form does.
    static_assert (wires % 4 == 0);
    constexpr std::size_t groups = wires / 4;
    // Every loop over the groups unrolled and the states in registers for the whole run: a loop
    // kept them on the stack, and each substep (and each sample) waited on its own stores.
    __m128 p[groups], v[groups], k[groups], d[groups], o[groups], f[groups], previous[groups], last[groups],
        beforeLast[groups], b[groups], c1[groups], c2[groups];
#pragma GCC unroll 4
    for (std::size_t g = 0; g < groups; ++g)
    {
        p[g] = _mm_loadu_ps (position.data() + 4 * g);
        v[g] = _mm_loadu_ps (velocity.data() + 4 * g);
        k[g] = _mm_loadu_ps (spring.data() + 4 * g);
        d[g] = _mm_loadu_ps (damping.data() + 4 * g);
        o[g] = _mm_loadu_ps (offset.data() + 4 * g);
        previous[g] = _mm_loadu_ps (previousForce.data() + 4 * g);
        last[g] = _mm_loadu_ps (y1.data() + 4 * g);
        beforeLast[g] = _mm_loadu_ps (y2.data() + 4 * g);
        b[g] = _mm_loadu_ps (b0.data() + 4 * g);
        c1[g] = _mm_loadu_ps (a1.data() + 4 * g);
        c2[g] = _mm_loadu_ps (a2.data() + 4 * g);
    }
    const __m128 stiffness = _mm_set1_ps (contactStiffness), h = _mm_set1_ps (step), zero = _mm_setzero_ps();
    // Clears the sign bit of each lane, which is the absolute value.
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    float first = integrator1, second = integrator2, level = energy;
    for (int j = 0; j < n; ++j)
    {
        // Two leaky integrations, from acceleration to velocity to displacement. The leak keeps a
        // constant input from growing without end: at 48 kHz, first settles near input / 94.
        first = leak * first + input[j] / rate;
        second = leak * second + first / rate;
        // The head stands still during the four substeps; only the wires move.
        const __m128 driven = _mm_set1_ps (second * driveGain);
#pragma GCC unroll 4
        for (int sub = 0; sub < 4; ++sub)
#pragma GCC unroll 4
            for (std::size_t g = 0; g < groups; ++g)
            {
                const __m128 difference = _mm_sub_ps (driven, p[g]);
                // max (difference, 0) as std::max picks: 0 only where difference < 0.
                const __m128 penetration = _mm_andnot_ps (_mm_cmplt_ps (difference, zero), difference);
                // Force grows as penetration to the power 1.5, written with a square root: 0.04
                // gives 0.04 * 0.2 = 0.008 times the stiffness. Penetration was cut at zero first,
                // so a wire clear of the head feels nothing and no negative root is taken.
                f[g] = _mm_mul_ps (_mm_mul_ps (stiffness, penetration), _mm_sqrt_ps (penetration));
                const __m128 restoring = _mm_mul_ps (k[g], _mm_add_ps (p[g], o[g]));
                v[g] = _mm_add_ps (v[g],
                                   _mm_mul_ps (h, _mm_sub_ps (_mm_sub_ps (f[g], restoring), _mm_mul_ps (d[g], v[g]))));
                // Uses the velocity just updated, not the old one. With the old one the stiff
                // contact would gain energy from step to step.
                p[g] = _mm_add_ps (p[g], _mm_mul_ps (h, v[g]));
            }
        // Each wire's buzz filter, four wires to a vector; the sums over the wires come last.
        __m128 outputs = zero, motions = zero;
#pragma GCC unroll 4
        for (std::size_t g = 0; g < groups; ++g)
        {
            // The filter hears the change in force between the last substeps of two samples, so a
            // wire resting steadily on the head makes no sound.
            const __m128 y =
                _mm_sub_ps (_mm_sub_ps (_mm_mul_ps (b[g], _mm_sub_ps (f[g], previous[g])), _mm_mul_ps (c1[g], last[g])),
                            _mm_mul_ps (c2[g], beforeLast[g]));
            previous[g] = f[g];
            // Before last is overwritten, or both delays would hold the same sample.
            beforeLast[g] = last[g];
            last[g] = y;
            outputs = _mm_add_ps (outputs, y);
            motions = _mm_add_ps (motions, _mm_and_ps (v[g], magnitude));
        }
        output[j] = finishSample (outputs, motions, level);
    }
#pragma GCC unroll 4
    // All running state goes back to the members, so splitting a block differently doesn't change
    // the samples. f needs no place there: the first substep computes it afresh.
    for (std::size_t g = 0; g < groups; ++g)
    {
        _mm_storeu_ps (position.data() + 4 * g, p[g]);
        _mm_storeu_ps (velocity.data() + 4 * g, v[g]);
        _mm_storeu_ps (previousForce.data() + 4 * g, previous[g]);
        _mm_storeu_ps (y1.data() + 4 * g, last[g]);
        _mm_storeu_ps (y2.data() + 4 * g, beforeLast[g]);
    }
    integrator1 = first;
    integrator2 = second;
    energy = level;
}

// The same wires as eight to a vector and four to a half: every lane takes the operations it takes
// above, in the same order, and the lane sums add the three fours in the same order; no products
// fuse with sums (AVX2 alone), so the samples are the same to the bit. Built for AVX2 by every
// compiler (its caller checked the processor): it passes no wide vector to a baseline helper.
#pragma GCC diagnostic ignored "-Wpsabi"
__attribute__ ((target ("avx2"))) void SnareWires::processAvx2 (const float* input, float* output, int n) noexcept
{
    // The split into eight wires and the four from index 8 is written out by hand, so another
    // count needs a new layout here as well as in the baseline.
    static_assert (wires == 12);
    const auto rate = static_cast<float> (sampleRate);
    __m256 p = _mm256_loadu_ps (position.data()), v = _mm256_loadu_ps (velocity.data()),
           previous = _mm256_loadu_ps (previousForce.data()), last = _mm256_loadu_ps (y1.data()),
           beforeLast = _mm256_loadu_ps (y2.data()), f = _mm256_setzero_ps();
    const __m256 k = _mm256_loadu_ps (spring.data()), d = _mm256_loadu_ps (damping.data()),
                 o = _mm256_loadu_ps (offset.data()), b = _mm256_loadu_ps (b0.data()), c1 = _mm256_loadu_ps (a1.data()),
                 c2 = _mm256_loadu_ps (a2.data());
    __m128 pq = _mm_loadu_ps (position.data() + 8), vq = _mm_loadu_ps (velocity.data() + 8),
           previousQ = _mm_loadu_ps (previousForce.data() + 8), lastQ = _mm_loadu_ps (y1.data() + 8),
           beforeLastQ = _mm_loadu_ps (y2.data() + 8), fq = _mm_setzero_ps();
    const __m128 kq = _mm_loadu_ps (spring.data() + 8), dq = _mm_loadu_ps (damping.data() + 8),
                 oq = _mm_loadu_ps (offset.data() + 8), bq = _mm_loadu_ps (b0.data() + 8),
                 c1q = _mm_loadu_ps (a1.data() + 8), c2q = _mm_loadu_ps (a2.data() + 8);
    const __m256 stiffness = _mm256_set1_ps (contactStiffness), h = _mm256_set1_ps (step), zero = _mm256_setzero_ps();
    const __m256 magnitude = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    // The narrow constants are the low halves of the wide ones, so both groups compute with
    // identical values.
    const __m128 stiffnessQ = _mm256_castps256_ps128 (stiffness), hq = _mm256_castps256_ps128 (h),
                 zeroQ = _mm_setzero_ps(), magnitudeQ = _mm256_castps256_ps128 (magnitude);
    float first = integrator1, second = integrator2, level = energy;
    for (int j = 0; j < n; ++j)
    {
        first = leak * first + input[j] / rate;
        second = leak * second + first / rate;
        const __m256 driven = _mm256_set1_ps (second * driveGain);
        const __m128 drivenQ = _mm256_castps256_ps128 (driven);
#pragma GCC unroll 4
        for (int sub = 0; sub < 4; ++sub)
        {
            const __m256 difference = _mm256_sub_ps (driven, p);
            // An ordered comparison is false for NaN, which therefore passes through as it does in
            // the baseline's _mm_cmplt_ps.
            const __m256 penetration = _mm256_andnot_ps (_mm256_cmp_ps (difference, zero, _CMP_LT_OQ), difference);
            f = _mm256_mul_ps (_mm256_mul_ps (stiffness, penetration), _mm256_sqrt_ps (penetration));
            const __m256 restoring = _mm256_mul_ps (k, _mm256_add_ps (p, o));
            v = _mm256_add_ps (v,
                               _mm256_mul_ps (h, _mm256_sub_ps (_mm256_sub_ps (f, restoring), _mm256_mul_ps (d, v))));
            p = _mm256_add_ps (p, _mm256_mul_ps (h, v));

            // The last four wires take the same substep against the same head position. No wire
            // reads another, so the order of the two groups is free; the order within a wire is
            // not.
            const __m128 differenceQ = _mm_sub_ps (drivenQ, pq);
            const __m128 penetrationQ = _mm_andnot_ps (_mm_cmplt_ps (differenceQ, zeroQ), differenceQ);
            fq = _mm_mul_ps (_mm_mul_ps (stiffnessQ, penetrationQ), _mm_sqrt_ps (penetrationQ));
            const __m128 restoringQ = _mm_mul_ps (kq, _mm_add_ps (pq, oq));
            vq = _mm_add_ps (vq, _mm_mul_ps (hq, _mm_sub_ps (_mm_sub_ps (fq, restoringQ), _mm_mul_ps (dq, vq))));
            pq = _mm_add_ps (pq, _mm_mul_ps (hq, vq));
        }
        const __m256 y =
            _mm256_sub_ps (_mm256_sub_ps (_mm256_mul_ps (b, _mm256_sub_ps (f, previous)), _mm256_mul_ps (c1, last)),
                           _mm256_mul_ps (c2, beforeLast));
        // The same shift of the delays as in the baseline, done for both groups before the sums
        // are taken.
        previous = f;
        beforeLast = last;
        last = y;
        const __m128 yq = _mm_sub_ps (_mm_sub_ps (_mm_mul_ps (bq, _mm_sub_ps (fq, previousQ)), _mm_mul_ps (c1q, lastQ)),
                                      _mm_mul_ps (c2q, beforeLastQ));
        previousQ = fq;
        beforeLastQ = lastQ;
        lastQ = yq;
        // The fours in wire order, each added to the sum of those before, from zero.
        const __m128 outputs =
            _mm_add_ps (_mm_add_ps (_mm_add_ps (zeroQ, _mm256_castps256_ps128 (y)), _mm256_extractf128_ps (y, 1)), yq);
        // Lane 0 gathers wires 0, 4 and 8, lane 1 wires 1, 5 and 9, and so on, as in the baseline;
        // another grouping would round differently.
        const __m256 speeds = _mm256_and_ps (v, magnitude);
        const __m128 motions = _mm_add_ps (
            _mm_add_ps (_mm_add_ps (zeroQ, _mm256_castps256_ps128 (speeds)), _mm256_extractf128_ps (speeds, 1)),
            _mm_and_ps (vq, magnitudeQ));
        output[j] = finishSample (outputs, motions, level);
    }
    // Wires 0 to 7 go back from the wide registers and 8 to 11 from the narrow ones, leaving the
    // arrays in the layout the baseline loads.
    _mm256_storeu_ps (position.data(), p);
    _mm256_storeu_ps (velocity.data(), v);
    _mm256_storeu_ps (previousForce.data(), previous);
    _mm256_storeu_ps (y1.data(), last);
    _mm256_storeu_ps (y2.data(), beforeLast);
    _mm_storeu_ps (position.data() + 8, pq);
    _mm_storeu_ps (velocity.data() + 8, vq);
    _mm_storeu_ps (previousForce.data() + 8, previousQ);
    _mm_storeu_ps (y1.data() + 8, lastQ);
    _mm_storeu_ps (y2.data() + 8, beforeLastQ);
    integrator1 = first;
    integrator2 = second;
    energy = level;
}
} // namespace nq::drums
