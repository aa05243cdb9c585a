#include "nq/piano/body/SoundboardKernels.h"

#include <algorithm>
#include <array>
#include <complex>

namespace nq::piano::boardkernels
{
namespace
{
/** Groups neighbouring groups of eight modes from m0 on through c windows, their states (as the outputs read
    them) in registers: each window keeps its states for the outputs, then steps by the rotation's power and
    takes the window's mean and slope of force. */
template <std::size_t Groups>
[[gnu::always_inline]] inline void stepWindows (const Soundboard::Setup& setup, float* re, float* im, const float* mean,
                                                const float* slope, float* keptRe, float* keptIm, std::size_t m0,
                                                std::size_t P, std::size_t c) noexcept
{
    // Each group's six coefficients lie together, so one pointer reaches them all.
    const float* k = setup.step.data() + m0 * 6;
    Lanes a[Groups], b[Groups];
#pragma GCC unroll 3
    for (std::size_t g = 0; g < Groups; ++g)
    {
        a[g] = load (re + m0 + g * lanes);
        b[g] = load (im + m0 + g * lanes);
    }
    for (std::size_t w = 0; w < c; ++w)
    {
        const std::size_t at = w * P + m0;
#pragma GCC unroll 3
        for (std::size_t g = 0; g < Groups; ++g)
        {
            const float* kg = k + g * 6 * lanes;
            const std::size_t here = at + g * lanes;
            store (keptRe + here, a[g]);
            store (keptIm + here, b[g]);
            // The forces' part first, off the chain from one window to the next.
            const Lanes u = load (mean + here), d = load (slope + here);
            const Lanes forcedRe = u * load (kg + 2 * lanes) + d * load (kg + 4 * lanes);
            const Lanes forcedIm = u * load (kg + 3 * lanes) + d * load (kg + 5 * lanes);
            const Lanes r = forcedRe + a[g] * load (kg) - b[g] * load (kg + lanes);
            const Lanes i = forcedIm + a[g] * load (kg + lanes) + b[g] * load (kg);
            a[g] = r;
            b[g] = i;
        }
    }
#pragma GCC unroll 3
    for (std::size_t g = 0; g < Groups; ++g)
    {
        store (re + m0 + g * lanes, a[g]);
        store (im + m0 + g * lanes, b[g]);
    }
}

/** The states turned by each mode's (cr, ci) in place: into the form the outputs read and back. */
[[gnu::always_inline]] inline void turnStates (float* re, float* im, const float* cr, const float* ci,
                                               std::size_t P) noexcept
{
    for (std::size_t m = 0; m < P; m += lanes)
    {
        const Lanes a = load (re + m), b = load (im + m), c = load (cr + m), d = load (ci + m);
        store (re + m, a * c - b * d);
        store (im + m, a * d + b * c);
    }
}

/** The modal motion of Ports heard ports read off eight rows of kept states, written at the samples at[0..8). */
template <std::size_t Ports>
[[gnu::always_inline]] inline void readMotion (const ProcessView& v, const float* keptIm, const std::size_t* at,
                                               const std::size_t* ports) noexcept
{
    const float* acceleration[Ports];
#pragma GCC unroll 3
    for (std::size_t k = 0; k < Ports; ++k)
        acceleration[k] = v.setup.portAcceleration.data() + ports[k] * v.P;
    Lanes sums[Ports][lanes];
    motionEightSamples<Ports> (acceleration, keptIm, v.P, sums);
#pragma GCC unroll 3
    for (std::size_t k = 0; k < Ports; ++k)
    {
        float motion[lanes];
        store (motion, foldEight (sums[k]));
        float* to = v.out + (2 + ports[k]) * outStride;
        for (std::size_t q = 0; q < lanes; ++q)
            to[at[q]] = motion[q];
    }
}

/** The outputs of rows <= 8 kept states P apart, written at the samples at[0..rows): the bank's left and right
    and each heard port's modal motion. */
[[gnu::always_inline]] inline void readRows (const ProcessView& v, float* keptRe, float* keptIm, std::size_t rows,
                                             const std::size_t* at, const std::size_t* heard,
                                             std::size_t heardCount) noexcept
{
    const std::size_t P = v.P;
    float* outLeft = v.out;
    float* outRight = v.out + outStride;
    // Fewer rows than eight read as eight, the rest set to rest and read into the spare slot: one row at a
    // time, each sum would wait on itself.
    std::size_t slots[lanes];
    for (std::size_t q = 0; q < lanes; ++q)
        slots[q] = q < rows ? at[q] : Soundboard::maxBlock;
    if (rows < lanes)
    {
        std::fill (keptRe + rows * P, keptRe + lanes * P, 0.0f);
        std::fill (keptIm + rows * P, keptIm + lanes * P, 0.0f);
    }
    Lanes l[lanes], r[lanes];
    dot2EightSamples (v.gainLeftRe, v.gainLeftIm, keptRe, keptIm, P, l);
    dot2EightSamples (v.gainRightRe, v.gainRightIm, keptRe, keptIm, P, r);
    float left[lanes], right[lanes];
    store (left, foldEight (l));
    store (right, foldEight (r));
    for (std::size_t q = 0; q < lanes; ++q)
    {
        outLeft[slots[q]] = left[q];
        outRight[slots[q]] = right[q];
    }
    std::size_t p = 0;
    for (; p + 3 <= heardCount; p += 3)
        readMotion<3> (v, keptIm, slots, heard + p);
    for (; p < heardCount; ++p)
        readMotion<1> (v, keptIm, slots, heard + p);
}

/** The weight of the reading k - 2 windows away (k = 0..5) for the sample t of a window's four. */
constexpr double interpolationWeight (std::size_t t, std::size_t k) noexcept
{
    const double u = (double)t / (double)Soundboard::stepWindow;
    double w = 1.0;
    for (std::size_t j = 0; j < 6; ++j)
        if (j != k)
            w *= (u - ((double)j - 2.0)) / ((double)k - (double)j);
    return w;
}

/** Fills the samples between the readings of the stepped windows of a section of n samples: the polynomial
    through the readings two windows before to three after (fifth order: the cubic's error at the top modes
    read a window apart lies near -53 dB, this one's near -75 dB). Eight samples (two windows) at a time, a
    reading itself taken as it is. */
[[gnu::always_inline]] inline void interpolate (float* y, std::size_t n) noexcept
{
    constexpr std::size_t D = Soundboard::stepWindow;
    static constexpr auto table = []
    {
        std::array<std::array<float, lanes>, 6> w {};
        for (std::size_t k = 0; k < 6; ++k)
            for (std::size_t q = 0; q < lanes; ++q)
                w[k][q] = (float)interpolationWeight (q % D, k);
        return w;
    }();
    Lanes weights[6];
    for (std::size_t k = 0; k < 6; ++k)
        weights[k] = load (table[k].data());
    // The readings first, apart from the samples written: a sample read back from a wider store just made
    // would wait for it.
    float readings[Soundboard::maxBlock / D + lanes];
    const std::size_t windows = n / D;
    for (std::size_t w = 0; w < windows; ++w)
        readings[w] = y[w * D];
    for (std::size_t w = windows; w < windows + lanes; ++w)
        readings[w] = 0.0f;
    using Index = int __attribute__ ((vector_size (32)));
    const std::size_t last = windows - tailWindows; // windows headWindows .. last - 1 were stepped
    std::size_t w = headWindows;
    for (; w + 1 < last; w += 2)
    {
        // Lanes 0..3 take window w's six readings from w - 2 on, lanes 4..7 window w + 1's.
        const Lanes r = load (readings + w - 2);
        Lanes sum[2] {};
#pragma GCC unroll 6
        for (int k = 0; k < 6; ++k)
            sum[k % 2] += weights[k] * __builtin_shuffle (r, Index { k, k, k, k, k + 1, k + 1, k + 1, k + 1 });
        store (y + w * D, sum[0] + sum[1]);
    }
    for (; w < last; ++w)
        for (std::size_t t = 1; t < D; ++t)
        {
            float sum = 0.0f;
            for (std::size_t k = 0; k < 6; ++k)
                sum += weights[k][t] * readings[w + k - 2];
            y[w * D + t] = sum;
        }
}

/** Lane w: the sum of the four lanes of window w, the windows lying four lanes each in a, b, c and d. */
[[gnu::always_inline]] inline Lanes sumFours (Lanes a, Lanes b, Lanes c, Lanes d) noexcept
{
    const Lanes ab = __builtin_shufflevector (a, b, 0, 2, 4, 6, 8, 10, 12, 14) +
                     __builtin_shufflevector (a, b, 1, 3, 5, 7, 9, 11, 13, 15);
    const Lanes cd = __builtin_shufflevector (c, d, 0, 2, 4, 6, 8, 10, 12, 14) +
                     __builtin_shufflevector (c, d, 1, 3, 5, 7, 9, 11, 13, 15);
    return __builtin_shufflevector (ab, cd, 0, 2, 4, 6, 8, 10, 12, 14) +
           __builtin_shufflevector (ab, cd, 1, 3, 5, 7, 9, 11, 13, 15);
}

/** The motion of Ports heard ports over the section: their interpolated modal motion and the direct
    port-to-port coupling, the ports' sums side by side and each adding the forces in their order. */
template <std::size_t Ports>
[[gnu::always_inline]] inline void addDirect (const ProcessView& v, const std::size_t* ports) noexcept
{
    constexpr std::size_t portCount = Soundboard::portCount;
    const float* coupling[Ports];
#pragma GCC unroll 3
    for (std::size_t p = 0; p < Ports; ++p)
        coupling[p] = v.setup.portCoupling.data() + ports[p] * portCount;
    std::size_t s = 0;
    for (; s + lanes <= v.n; s += lanes)
    {
        Lanes direct[Ports] {};
        for (std::size_t i = 0; i < portCount; ++i)
        {
            const Lanes force = load (v.portForces[i].data() + s);
#pragma GCC unroll 3
            for (std::size_t p = 0; p < Ports; ++p)
                direct[p] += coupling[p][i] * force;
        }
#pragma GCC unroll 3
        for (std::size_t p = 0; p < Ports; ++p)
            store ((*v.portMotion)[ports[p]].data() + s, load (v.out + (2 + ports[p]) * outStride + s) + direct[p]);
    }
    for (; s < v.n; ++s)
#pragma GCC unroll 3
        for (std::size_t p = 0; p < Ports; ++p)
        {
            float direct = 0.0f;
            for (std::size_t i = 0; i < portCount; ++i)
                direct += coupling[p][i] * v.portForces[i][s];
            (*v.portMotion)[ports[p]][s] = v.out[(2 + ports[p]) * outStride + s] + direct;
        }
}

/** Projects c <= 8 samples' (or windows') values of the columns from j0 on onto the modes, c x P into input. */
[[gnu::always_inline]] inline void projectRows (const float* const* shapes, const float* const* columns,
                                                std::size_t count, std::size_t j0, std::size_t c, std::size_t P,
                                                float* input) noexcept
{
    std::size_t s = 0;
    for (; s + 4 <= c; s += 4)
    {
        std::size_t m = 0;
        for (; m + 3 * lanes <= P; m += 3 * lanes)
            projectFour<3> (shapes, columns, count, j0, s, m, P, input);
        for (; m + 2 * lanes <= P; m += 2 * lanes)
            projectFour<2> (shapes, columns, count, j0, s, m, P, input);
        for (; m < P; m += lanes)
            projectFour<1> (shapes, columns, count, j0, s, m, P, input);
    }
    for (; s < c; ++s)
        for (std::size_t m = 0; m < P; m += lanes)
        {
            Lanes u {};
            for (std::size_t i = 0; i < count; ++i)
                u += columns[i][j0 + s] * load (shapes[i] + m);
            store (input + s * P + m, u);
        }
}

/** c <= 8 samples from j0 on, sample by sample, their outputs read into the section's own buffers. */
[[gnu::always_inline]] inline void exactRows (const ProcessView& v, const float* const* shapes,
                                              const float* const* columns, std::size_t count, std::size_t j0,
                                              std::size_t c, const std::size_t* heard, std::size_t heardCount) noexcept
{
    const std::size_t P = v.P;
    projectRows (shapes, columns, count, j0, c, P, v.input);
    std::size_t m = 0;
    for (; m + 3 * lanes <= P; m += 3 * lanes)
        rotateChunk<3> (v.re, v.im, v.setup.poleRe.data(), v.setup.poleIm.data(), v.input, v.rotatedRe, v.rotatedIm, m,
                        P, c);
    for (; m < P; m += lanes)
        rotateChunk<1> (v.re, v.im, v.setup.poleRe.data(), v.setup.poleIm.data(), v.input, v.rotatedRe, v.rotatedIm, m,
                        P, c);
    std::size_t at[lanes];
    for (std::size_t q = 0; q < c; ++q)
        at[q] = j0 + q;
    readRows (v, v.rotatedRe, v.rotatedIm, c, at, heard, heardCount);
}

/** A smooth section: its first window and last two sample by sample, the windows between each in one step
    from the forces' mean and slope over it, read once at its start; the samples between are interpolated
    from the four readings about them (cubic), and the direct port coupling is added at every sample. */
[[gnu::always_inline]] inline void processWindows (const ProcessView& v, const float* const* columns,
                                                   const float* const* shapes, std::size_t count) noexcept
{
    constexpr std::size_t D = Soundboard::stepWindow, portCount = Soundboard::portCount,
                          maxBlock = Soundboard::maxBlock;
    static_assert (D == 4 && lanes == 2 * D);
    const auto& setup = v.setup;
    const std::size_t P = v.P, n = v.n, windows = n / D;
    std::size_t heard[portCount];
    std::size_t heardCount = 0;
    if (v.portMotion != nullptr)
        for (std::size_t k = 0; k < portCount; ++k)
            if (v.listening[k])
                heard[heardCount++] = k;

    // Each input's mean and slope over every window: the best straight line through its four forces.
    constexpr std::size_t inputCount = portCount + Soundboard::knockPointCount;
    float means[inputCount][maxBlock / D], slopes[inputCount][maxBlock / D];
    const float* meanColumns[inputCount];
    const float* slopeColumns[inputCount];
    // Eight windows at a time, each window's forces added as ((x0 + x1) + (x2 + x3)).
    const Lanes centred { -1.5f, -0.5f, 0.5f, 1.5f, -1.5f, -0.5f, 0.5f, 1.5f };
    for (std::size_t i = 0; i < count; ++i)
    {
        const float* f = columns[i];
        std::size_t w = 0;
        for (; w + lanes <= windows; w += lanes)
        {
            const float* x = f + w * D;
            const Lanes a = load (x), b = load (x + lanes), c = load (x + 2 * lanes), d = load (x + 3 * lanes);
            store (means[i] + w, sumFours (a, b, c, d));
            store (slopes[i] + w, sumFours (a * centred, b * centred, c * centred, d * centred));
        }
        for (; w < windows; ++w)
        {
            const float* x = f + w * D;
            means[i][w] = (x[0] + x[1]) + (x[2] + x[3]);
            slopes[i][w] = (-1.5f * x[0] + -0.5f * x[1]) + (0.5f * x[2] + 1.5f * x[3]);
        }
        meanColumns[i] = means[i];
        slopeColumns[i] = slopes[i];
    }

    exactRows (v, shapes, columns, count, 0, headWindows * D, heard, heardCount);
    turnStates (v.re, v.im, setup.poleRe.data(), setup.poleIm.data(), P);
    const std::size_t last = windows - tailWindows; // windows headWindows .. last - 1 step at once
    for (std::size_t w0 = headWindows; w0 < last; w0 += lanes)
    {
        const std::size_t c = std::min (lanes, last - w0);
        projectRows (shapes, meanColumns, count, w0, c, P, v.input);
        projectRows (shapes, slopeColumns, count, w0, c, P, v.inputSlope);
        std::size_t m = 0;
        for (; m + 2 * lanes <= P; m += 2 * lanes)
            stepWindows<2> (setup, v.re, v.im, v.input, v.inputSlope, v.rotatedRe, v.rotatedIm, m, P, c);
        for (; m < P; m += lanes)
            stepWindows<1> (setup, v.re, v.im, v.input, v.inputSlope, v.rotatedRe, v.rotatedIm, m, P, c);
        std::size_t at[lanes];
        for (std::size_t q = 0; q < c; ++q)
            at[q] = (w0 + q) * D;
        readRows (v, v.rotatedRe, v.rotatedIm, c, at, heard, heardCount);
    }
    turnStates (v.re, v.im, setup.inverseRe.data(), setup.inverseIm.data(), P);
    exactRows (v, shapes, columns, count, n - tailWindows * D, 2 * D, heard, heardCount);
    exactRows (v, shapes, columns, count, n - D, D, heard, heardCount);

    float* outLeft = v.out;
    float* outRight = v.out + outStride;
    interpolate (outLeft, n);
    interpolate (outRight, n);
    std::size_t s = 0;
    for (; s + lanes <= n; s += lanes)
    {
        store (v.left + s, load (v.left + s) + load (outLeft + s));
        store (v.right + s, load (v.right + s) + load (outRight + s));
    }
    for (; s < n; ++s)
    {
        v.left[s] += outLeft[s];
        v.right[s] += outRight[s];
    }
    for (std::size_t h = 0; h < heardCount; ++h)
        interpolate (v.out + (2 + heard[h]) * outStride, n);
    std::size_t h = 0;
    for (; h + 3 <= heardCount; h += 3)
        addDirect<3> (v, heard + h);
    for (; h < heardCount; ++h)
        addDirect<1> (v, heard + h);
}

} // namespace

void processWindowsBaseline (const ProcessView& v, const float* const* columns, const float* const* shapes,
                             std::size_t count) noexcept
{
    processWindows (v, columns, shapes, count);
}

[[gnu::target ("avx2,fma")]] void processWindowsAvx2 (const ProcessView& v, const float* const* columns,
                                                      const float* const* shapes, std::size_t count) noexcept
{
    processWindows (v, columns, shapes, count);
}

/** A window's step for every mode, from its float rotation r taken exactly: the outputs read w = r z, so
    w' = r^D w + r sum_t r^(D-1-t) u_t, with u_t the forces' best straight line over the window,
    mean / D + (t - (D-1)/2) slope / sum (t - (D-1)/2)^2. */
void stepCoefficients (Soundboard::Setup& setup) noexcept
{
    constexpr std::size_t D = Soundboard::stepWindow;
    for (std::size_t m = 0; m < setup.modeCount; ++m)
    {
        const std::complex<double> r ((double)setup.poleRe[m], (double)setup.poleIm[m]);
        std::complex<double> powers[D + 1];
        powers[0] = 1.0;
        for (std::size_t k = 1; k <= D; ++k)
            powers[k] = powers[k - 1] * r;
        std::complex<double> mean {}, slope {};
        double spread = 0.0;
        for (std::size_t t = 0; t < D; ++t)
        {
            const double centred = (double)t - 0.5 * (double)(D - 1);
            mean += powers[D - 1 - t];
            slope += centred * powers[D - 1 - t];
            spread += centred * centred;
        }
        mean *= r / (double)D;
        slope *= r / spread;
        const std::complex<double> inverse = std::abs (r) > 0.0 ? 1.0 / r : std::complex<double> {};
        float* group = setup.step.data() + m / lanes * 6 * lanes + m % lanes;
        const std::complex<double> values[3] { powers[D], mean, slope };
        for (std::size_t k = 0; k < 3; ++k)
        {
            group[2 * k * lanes] = (float)values[k].real();
            group[(2 * k + 1) * lanes] = (float)values[k].imag();
        }
        setup.inverseRe[m] = (float)inverse.real();
        setup.inverseIm[m] = (float)inverse.imag();
    }
}
} // namespace nq::piano::boardkernels
