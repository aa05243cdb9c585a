// The filter lanes' one source, compiled once per instruction set (see FilterKernelBaseline.cpp and
// FilterKernelAvx2.cpp). Eight models share each vector in single precision; every step below is the model's
// own per-sample Newton solve (OtaCascadeModel::processSample) with a fitted tanh, written lane-wise,
// with a lane's results kept only while that lane is still iterating. Everything here has internal linkage so
// the two builds never mix. NQ_FILTER_LANES (8 unless defined) sets the models per vector: the plain build
// takes four.
#include "nq/wave/engine/FilterKernel.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

#if defined(__AVX__)
#include <immintrin.h>
#elif defined(__SSE__)
#include <xmmintrin.h> // included by the plain build above its namespace; a second include adds nothing
#endif

namespace
{
using nq::wave::engine::FilterLanes;
using nq::wave::circuit::OtaCascadeModel;

#define NQ_LANE_INLINE inline __attribute__ ((always_inline))

#ifndef NQ_FILTER_LANES
#define NQ_FILTER_LANES 8
#endif
constexpr int lanesPerVector = NQ_FILTER_LANES;
static_assert (lanesPerVector == 4 || lanesPerVector == FilterLanes::width);
#undef NQ_FILTER_LANES

typedef float V __attribute__ ((vector_size (4 * lanesPerVector)));
typedef int M __attribute__ ((vector_size (4 * lanesPerVector)));
typedef long long Q __attribute__ ((vector_size (4 * lanesPerVector)));

constexpr float inputScale = 19.34086337614111f; // 1 / (2 VT), as in the model

NQ_LANE_INLINE V splat (float x) noexcept
{
    V out;
    for (int lane = 0; lane < lanesPerVector; ++lane)
        out[lane] = x;
    return out;
}

NQ_LANE_INLINE V absolute (V x) noexcept { return (V)((M)x & ~(M)splat (-0.0f)); }

NQ_LANE_INLINE V select (M mask, V yes, V no) noexcept { return mask ? yes : no; }

/** a where a > b, else b; for a NaN in a, b, like std::max (b, a). The plain build writes it with masks (the
    compiler would split a conditional maximum into single lanes); the AVX build has the instruction, whose
    rule for NaNs is the same. */
NQ_LANE_INLINE V greater (V a, V b) noexcept
{
#if defined(__AVX__)
    return (V)_mm256_max_ps ((__m256)a, (__m256)b);
#else
    const M m = a > b;
    return (V)(((M)a & m) | ((M)b & ~m));
#endif
}

/** a where a < b, else b. */
NQ_LANE_INLINE V lesser (V a, V b) noexcept
{
#if defined(__AVX__)
    return (V)_mm256_min_ps ((__m256)a, (__m256)b);
#else
    const M m = a < b;
    return (V)(((M)a & m) | ((M)b & ~m));
#endif
}

NQ_LANE_INLINE bool any (M mask) noexcept
{
#if defined(__AVX__)
    return _mm256_testz_si256 ((__m256i)mask, (__m256i)mask) == 0;
#else
    const Q q = (Q)mask;
    long long bits = 0;
    for (int i = 0; i < lanesPerVector / 2; ++i)
        bits |= q[i];
    return bits != 0;
#endif
}

/** Whether every lane of the mask is set (masks hold 0 or all ones per lane). */
NQ_LANE_INLINE bool all (M mask) noexcept
{
#if defined(__AVX__)
    return _mm256_testc_si256 ((__m256i)mask, _mm256_set1_epi32 (-1)) != 0;
#else
    const Q q = (Q)mask;
    long long bits = -1;
    for (int i = 0; i < lanesPerVector / 2; ++i)
        bits &= q[i];
    return bits == -1;
#endif
}

struct Tanh
{
    V value, slope;
};

/** tanh as a quotient u N(u^2) / D(u^2), fitted over |u| <= 8 to 1.5e-7 relative (3e-7 once rounded to single
    precision), where tanh has reached 1 but for 2.3e-7. Its numerator and denominator need no exponential, so
    a sample's solve waits on a short chain of products; the caller divides. */
struct TanhQuotient
{
    V numerator, denominator;
};

NQ_LANE_INLINE TanhQuotient tanhQuotient (V u) noexcept
{
    const V x = greater (lesser (u, splat (8.0f)), splat (-8.0f));
    const V s = x * x;
    const V s2 = s * s;
    // Summed in a tree (Estrin): the solve waits on it.
    const V numerator = (splat (0.9999998542618713f) + s * splat (0.1292565297310182f)) +
                        s2 * (splat (0.002951013259973166f) + s * splat (1.1428314869702473e-5f));
    const V denominator = ((splat (1.0f) + s * splat (0.4625886852613952f)) +
                           s2 * (splat (0.023815510522068692f) + s * splat (0.00023866771127871182f))) +
                          (s2 * s2) * splat (2.45917720953589e-7f);
    return { x * numerator, denominator };
}

/** tanh of n arguments with its slope, sharing one division among the n by inverting the product of their
    denominators (each between 1 and 200, so the product of four stays well inside single precision). */
template <int n>
NQ_LANE_INLINE void saturate (const V (&u)[n], Tanh (&out)[n]) noexcept
{
    TanhQuotient q[n];
    V prefix[n];
    for (int i = 0; i < n; ++i)
    {
        q[i] = tanhQuotient (u[i]);
        prefix[i] = i == 0 ? q[0].denominator : prefix[i - 1] * q[i].denominator;
    }
    V inverse = splat (1.0f) / prefix[n - 1];
    for (int i = n - 1; i >= 0; --i)
    {
        const V reciprocal = i == 0 ? inverse : inverse * prefix[i - 1];
        inverse = inverse * q[i].denominator;
        const V t = q[i].numerator * reciprocal;
        out[i].value = t;
        out[i].slope = splat (1.0f) - t * t;
    }
}

/** The same for four arguments, inverting their product in a tree: two levels of products, the division,
    two levels back, instead of a chain through all four. */
NQ_LANE_INLINE void saturate4 (const V (&u)[4], Tanh (&out)[4]) noexcept
{
    TanhQuotient q[4];
    for (int i = 0; i < 4; ++i)
        q[i] = tanhQuotient (u[i]);
    const V a01 = q[0].denominator * q[1].denominator, a23 = q[2].denominator * q[3].denominator;
    const V inverse = splat (1.0f) / (a01 * a23);
    const V inverse01 = inverse * a23, inverse23 = inverse * a01;
    const V reciprocal[4] = { inverse01 * q[1].denominator, inverse01 * q[0].denominator, inverse23 * q[3].denominator,
                              inverse23 * q[2].denominator };
    for (int i = 0; i < 4; ++i)
    {
        const V t = q[i].numerator * reciprocal[i];
        out[i].value = t;
        out[i].slope = splat (1.0f) - t * t;
    }
}

NQ_LANE_INLINE Tanh saturate (V u) noexcept
{
    const V args[1] = { u };
    Tanh out[1];
    saturate (args, out);
    return out[0];
}

/** The model's Newton step -J^-1 F in closed form. */
NQ_LANE_INLINE void newtonStep (const V (&F)[4], const V (&D)[4], const V (&C)[4], V (&delta)[4]) noexcept
{
    // The model's closed-form solve with a single division, placed last: with P = D0 D1 D2 and the corner
    // E = D3 P - C0 C1 C2 C3, the forward sweep without divisions gives n1 = d1z D0, n2 = d2z D0 D1,
    // n3 = d3z P, and d4 = (C3 n3 - F3 P) / E. Each back-substituted step is affine in d4,
    // delta_j = (n_j+1 + B_j d4) / (D0..Dj) with B_j = C0..Cj, so with w = 1 / (P E) it is
    // w (X_j + w Y_j): the sample's solve waits on the division and two operations after it.
    const V d01 = D[0] * D[1];
    const V product = d01 * D[2];
    const V b1 = C[1] * C[0], b2 = C[2] * b1;
    const V corner = D[3] * product - C[3] * b2;
    const V w = splat (1.0f) / (product * corner);
    const V n1 = -F[0];
    const V n2 = C[1] * n1 - F[1] * D[0];
    const V n3 = C[2] * n2 - F[2] * d01;
    const V numerator = (C[3] * n3 - F[3] * product) * product;
    const V k2 = corner, k1 = corner * D[2], k0 = k1 * D[1];
    delta[0] = (k0 * n1 + w * (k0 * C[0] * numerator)) * w;
    delta[1] = (k1 * n2 + w * (k1 * b1 * numerator)) * w;
    delta[2] = (k2 * n3 + w * (k2 * b2 * numerator)) * w;
    delta[3] = numerator * w;
}

struct Coefficients
{
    V stageStep[4], inverseStep[4], divider[4], leak, inputAttenuation, inputResistance, resonanceRatio, mix[5];
    // Products of the above, once per chunk, so that an evaluation's terms wait on few operations each.
    V scaledDivider[4]; // divider / (2 VT)
    V stageLoss[4]; // 1 + step leak
    V stepLeak[4]; // step leak
    V diagonalGain[4]; // step divider / (2 VT): the diagonal's slope term per amp of cutoff bias
    // [0] step (Rin / (2 VT)) (ratio / (2 VT)), per amp of both biases; [j] step divider[j-1] / (2 VT)
    V couplingGain[4];
    V scaledAttenuation, scaledResistance, scaledRatio; // each / (2 VT)
    // inputAttenuation / divider[0]: stage 1's current per volt of input, per its diagonal's slope term
    V inputSlopeGain;
    M plain;
};

struct State
{
    V voltages[4], currents[4], lastInput;
    V diagonal[4], coupling[4]; // the Jacobian the last sample's final step came from
    M converged;
};

/** One sample's terms that every evaluation of it shares. */
struct Drive
{
    V input, feedback, voltages[4], stepHistory[4], stepCurrent[4], diagonal[4], coupling[4];
};

NQ_LANE_INLINE Drive driveFor (const Coefficients& k, const State& s, V x, V ic, V ir) noexcept
{
    Drive d;
    d.input = k.scaledAttenuation * x;
    d.feedback = k.scaledResistance * ir;
    for (int j = 0; j < 4; ++j)
    {
        d.voltages[j] = s.voltages[j];
        d.stepHistory[j] = k.stageStep[j] * s.currents[j];
        d.stepCurrent[j] = k.stageStep[j] * ic;
        d.diagonal[j] = k.diagonalGain[j] * ic;
        d.coupling[j] = k.couplingGain[j] * ic;
    }
    d.coupling[0] = d.coupling[0] * ir;
    return d;
}

struct Evaluation
{
    V residual[4], diagonal[4], coupling[4], maxResidual, saturation[5];
};

NQ_LANE_INLINE void evaluate (const Coefficients& k, const Drive& d, const V v[4], Evaluation& out) noexcept
{
    // The resonance OTA and stages 2 to 4 depend on the voltages only, so they share one division; stage 1
    // also depends on the resonance feedback and takes its own after it.
    const V later[4] = { k.scaledDivider[0] * v[0] - k.scaledDivider[1] * v[1],
                         k.scaledDivider[1] * v[1] - k.scaledDivider[2] * v[2],
                         k.scaledDivider[2] * v[2] - k.scaledDivider[3] * v[3], k.scaledRatio * v[3] };
    Tanh t[4];
    saturate4 (later, t);
    const V res = t[3].value;
    const V firstValue = saturate ((d.input - k.scaledDivider[0] * v[0]) - d.feedback * res).value;
    const V value[4] = { firstValue, t[0].value, t[1].value, t[2].value };
    // With slope 1 - t^2: the residual (v - V) - (step ic t + step i - step leak v), the diagonal
    // 1 + step leak + step ic divider (1 - t^2) / (2 VT), the couplings likewise.
    const V resonanceCoupling = d.coupling[0] * (splat (1.0f) - res * res);
    V maxResidual = splat (0.0f);
    for (int j = 0; j < 4; ++j)
    {
        const V f = (v[j] - d.voltages[j]) - (d.stepCurrent[j] * value[j] + (d.stepHistory[j] - k.stepLeak[j] * v[j]));
        out.residual[j] = f;
        const V slope = splat (1.0f) - value[j] * value[j];
        out.diagonal[j] = k.stageLoss[j] + d.diagonal[j] * slope;
        out.coupling[j] = j == 0 ? -(resonanceCoupling * slope) : d.coupling[j] * slope;
        out.saturation[j] = absolute (value[j]);
        // Ordered like std::max (m, |f|): a NaN residual leaves the largest so far.
        const V a = absolute (f);
        maxResidual = greater (a, maxResidual);
    }
    out.saturation[4] = absolute (res);
    out.maxResidual = maxResidual;
}

NQ_LANE_INLINE void take (M mask, const Evaluation& from, Evaluation& to) noexcept
{
    for (int j = 0; j < 4; ++j)
    {
        to.residual[j] = select (mask, from.residual[j], to.residual[j]);
        to.diagonal[j] = select (mask, from.diagonal[j], to.diagonal[j]);
        to.coupling[j] = select (mask, from.coupling[j], to.coupling[j]);
    }
    for (int j = 0; j < 5; ++j)
        to.saturation[j] = select (mask, from.saturation[j], to.saturation[j]);
    to.maxResidual = select (mask, from.maxResidual, to.maxResidual);
}

#include "nq/wave/engine/FilterKernelSolve.h"

/** One sample of every lane; returns the output and adds each lane's evaluations and unconverged sample.
    Without a mixing lane the output is the fourth voltage and needs no resonance tanh of its own. */
template <bool mixing, bool recording>
NQ_LANE_INLINE V processSample (const Coefficients& k, State& s, M used, V x, V ic, V ir, V (&saturation)[5],
                                M& unconverged, M& evaluations) noexcept
{
    Solve solve;
    {
        const Drive drive = driveFor (k, s, x, ic, ir);
        // The start: one Newton step from the last voltages with the last sample's Jacobian, each stage's
        // current taken as the last one again and stage 1's moved with the input (as the model's own
        // processSample).
        const V inputSlope = k.inputSlopeGain * (s.diagonal[0] - k.stageLoss[0]);
        const V start[4] = { -(splat (2.0f) * drive.stepHistory[0] + inputSlope * (x - s.lastInput)),
                             splat (-2.0f) * drive.stepHistory[1], splat (-2.0f) * drive.stepHistory[2],
                             splat (-2.0f) * drive.stepHistory[3] };
        V startStep[4];
        newtonStep (start, s.diagonal, s.coupling, startStep);
        for (int j = 0; j < 4; ++j)
            solve.v[j] = select (s.converged, s.voltages[j] + startStep[j], s.voltages[j]);
        evaluate (k, drive, solve.v, solve.current);
    }
    if constexpr (recording)
        for (int j = 0; j < 5; ++j)
            saturation[j] = used ? solve.current.saturation[j] : saturation[j];
    evaluations -= used;
    solve.active = used;
    solve.done = M {};
    for (int j = 0; j < 4; ++j)
    {
        solve.slopeDiagonal[j] = splat (1.0f);
        solve.slopeCoupling[j] = splat (0.0f);
    }
    stepFrom (solve);
    if (any (solve.active))
    {
        // Through copies: the sample's own values stay out of memory on the common path.
        Solve on = solve;
        Tally tally;
        for (int j = 0; j < 5; ++j)
            tally.saturation[j] = saturation[j];
        tally.evaluations = evaluations;
        solveOn<recording> (k, s, x, ic, ir, on, tally);
        solve = on;
        for (int j = 0; j < 5; ++j)
            saturation[j] = tally.saturation[j];
        evaluations = tally.evaluations;
    }
    auto& v = solve.v;
    auto& current = solve.current;
    auto& slopeDiagonal = solve.slopeDiagonal;
    auto& slopeCoupling = solve.slopeCoupling;
    const M active = solve.active, done = solve.done;

    // Lanes still going after the last step take the evaluation they stopped at.
    if (any (active))
        for (int j = 0; j < 4; ++j)
        {
            slopeDiagonal[j] = select (active, current.diagonal[j], slopeDiagonal[j]);
            slopeCoupling[j] = select (active, current.coupling[j], slopeCoupling[j]);
        }
    unconverged -= used & ~done;
    // With every lane in use (as with eight voices sounding) there is no idle lane's state to keep.
    if (all (used))
    {
        for (int j = 0; j < 4; ++j)
        {
            s.diagonal[j] = slopeDiagonal[j];
            s.coupling[j] = slopeCoupling[j];
            s.currents[j] = (v[j] - s.voltages[j]) * k.inverseStep[j] - s.currents[j];
            s.voltages[j] = v[j];
        }
        s.lastInput = x;
        s.converged = done;
    }
    else
    {
        for (int j = 0; j < 4; ++j)
        {
            s.diagonal[j] = select (used, slopeDiagonal[j], s.diagonal[j]);
            s.coupling[j] = select (used, slopeCoupling[j], s.coupling[j]);
        }
        s.lastInput = select (used, x, s.lastInput);
        for (int j = 0; j < 4; ++j)
        {
            s.currents[j] = select (used, (v[j] - s.voltages[j]) * k.inverseStep[j] - s.currents[j], s.currents[j]);
            s.voltages[j] = select (used, v[j], s.voltages[j]);
        }
        s.converged = (used & done) | (~used & s.converged);
    }

    if constexpr (!mixing)
        return v[3];
    const V tr = saturate (k.resonanceRatio * v[3] * splat (inputScale)).value;
    V y = k.mix[0] * (k.inputAttenuation * x - k.inputResistance * ir * tr);
    for (int j = 0; j < 4; ++j)
        y += k.mix[j + 1] * k.divider[j] * v[j];
    return select (k.plain, v[3], y / k.divider[3]);
}

#include "nq/wave/engine/FilterKernelTranspose.h"

#include "nq/wave/engine/FilterKernelRows.h"

void runLanes (FilterLanes& lanes) noexcept
{
    M used = M {};
    for (int lane = 0; lane < lanesPerVector; ++lane)
        used[lane] = lanes.models[static_cast<std::size_t> (lane)] != nullptr ? -1 : 0;
    if (!any (used))
        return;

    const ModelRows rows = rowsOf (lanes);
    Coefficients k;
    State s;
    for (int j = 0; j < 4; ++j)
    {
        // Idle lanes get harmless coefficients; they never iterate.
        k.stageStep[j] = select (used, rows[ModelRows::stageStep + j], splat (1.0f));
        k.inverseStep[j] = splat (1.0f) / k.stageStep[j]; // once per chunk, not per sample
        k.divider[j] = select (used, rows[ModelRows::divider + j], splat (1.0f));
        s.voltages[j] = rows[ModelRows::voltages + j];
        s.currents[j] = rows[ModelRows::currents + j];
        s.diagonal[j] = select (used, rows[ModelRows::diagonal + j], splat (1.0f));
        s.coupling[j] = rows[ModelRows::coupling + j];
    }
    s.lastInput = rows[ModelRows::lastInput];
    k.leak = rows[ModelRows::leak];
    k.inputAttenuation = rows[ModelRows::inputAttenuation];
    k.inputResistance = rows[ModelRows::inputResistance];
    k.resonanceRatio = rows[ModelRows::resonanceRatio];
    for (int j = 0; j < 5; ++j)
        k.mix[j] = rows[ModelRows::mix + j];
    k.plain = rows[ModelRows::plain] != splat (0.0f);
    s.converged = used & (rows[ModelRows::converged] != splat (0.0f));
    const V scale = splat (inputScale);
    for (int j = 0; j < 4; ++j)
    {
        k.scaledDivider[j] = k.divider[j] * scale;
        k.stepLeak[j] = k.stageStep[j] * k.leak;
        k.stageLoss[j] = splat (1.0f) + k.stepLeak[j];
        k.diagonalGain[j] = k.stageStep[j] * k.divider[j] * scale;
        k.couplingGain[j] = j == 0 ? k.stageStep[0] * (k.inputResistance * scale) * (k.resonanceRatio * scale)
                                   : k.stageStep[j] * k.divider[j - 1] * scale;
    }
    k.scaledAttenuation = k.inputAttenuation * scale;
    k.scaledResistance = k.inputResistance * scale;
    k.scaledRatio = k.resonanceRatio * scale;
    k.inputSlopeGain = k.inputAttenuation / k.divider[0];

    // Idle lanes read silence and write to scratch.
    static constexpr float silence[FilterLanes::maxLength] {};
    float scratch[FilterLanes::maxLength];
    const float *input[lanesPerVector], *cutoffBias[lanesPerVector], *resonanceBias[lanesPerVector];
    float* output[lanesPerVector];
    for (std::size_t lane = 0; lane < lanesPerVector; ++lane)
    {
        const bool idle = lanes.models[lane] == nullptr;
        input[lane] = idle ? silence : lanes.input[lane];
        cutoffBias[lane] = idle ? silence : lanes.cutoffBias[lane];
        resonanceBias[lane] = idle ? silence : lanes.resonanceBias[lane];
        output[lane] = idle ? scratch : lanes.output[lane];
    }
    M unconverged = M {}, evaluations = M {};
    V saturation[5] = { splat (0.0f), splat (0.0f), splat (0.0f), splat (0.0f), splat (0.0f) };
    V activity[5] = { splat (0.0f), splat (0.0f), splat (0.0f), splat (0.0f), splat (0.0f) };
    // Each sample's values of every lane side by side, gathered before the solve and scattered after it.
    const int end = std::min<int> (lanes.length, FilterLanes::maxLength);
    V xs[FilterLanes::maxLength], ics[FilterLanes::maxLength], irs[FilterLanes::maxLength], ys[FilterLanes::maxLength];
    gatherSamples (input, end, xs);
    gatherSamples (cutoffBias, end, ics);
    gatherSamples (resonanceBias, end, irs);
    const auto run = [&]<bool mixing>()
    {
        // The loop's state in locals of its own: seen through the closure, any store to the samples might
        // change it, and the solve would copy it aside again at every sample.
        State state = s;
        V saturationNow[5], activityNow[5];
        for (int j = 0; j < 5; ++j)
        {
            saturationNow[j] = saturation[j];
            activityNow[j] = activity[j];
        }
        M unconvergedNow = unconverged, evaluationsNow = evaluations;
        for (int n = 0; n < end; ++n)
        {
            const V x = xs[n], ic = ics[n], ir = irs[n];
            // The saturation is read only at every eighth sample and the chunk's last.
            ys[n] = (n & 7) == 0 || n + 1 == end
                        ? processSample<mixing, true> (k, state, used, x, ic, ir, saturationNow, unconvergedNow,
                                                       evaluationsNow)
                        : processSample<mixing, false> (k, state, used, x, ic, ir, saturationNow, unconvergedNow,
                                                        evaluationsNow);
            if ((n & 7) == 0)
                for (int j = 0; j < 5; ++j)
                    activityNow[j] = greater (saturationNow[j], activityNow[j]);
        }
        s = state;
        for (int j = 0; j < 5; ++j)
        {
            saturation[j] = saturationNow[j];
            activity[j] = activityNow[j];
        }
        unconverged = unconvergedNow;
        evaluations = evaluationsNow;
    };
    if (any (used & ~k.plain))
        run.template operator()<true>();
    else
        run.template operator()<false>();
    scatterSamples (ys, end, output);
    for (int j = 0; j < 5; ++j)
    {
        std::memset (lanes.activity[j], 0, sizeof (lanes.activity[j]));
        std::memcpy (lanes.activity[j], &activity[j], sizeof (V));
    }

    for (int lane = 0; lane < lanesPerVector; ++lane)
    {
        auto* m = lanes.models[static_cast<std::size_t> (lane)];
        if (m == nullptr)
            continue;
        for (std::size_t j = 0; j < 4; ++j)
        {
            m->voltages[j] = s.voltages[j][lane];
            m->currents[j] = s.currents[j][lane];
            m->lastDiagonal[j] = s.diagonal[j][lane];
            m->lastCoupling[j] = s.coupling[j][lane];
        }
        m->lastInput = s.lastInput[lane];
        for (std::size_t j = 0; j < 5; ++j)
            m->saturation[j] = saturation[j][lane];
        m->converged = s.converged[lane] != 0;
        m->unconvergedSamples += static_cast<std::int32_t> (unconverged[lane]);
        m->evaluations += evaluations[lane];
    }
}
} // namespace
