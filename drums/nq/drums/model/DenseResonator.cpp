#include "nq/drums/model/DenseResonator.h"
#include "nq/drums/model/DenseStages.h"

#include "nq/dsp/generators/RandomUnit.h"
#include "nq/dsp/generators/Xorshift32.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace nq::drums
{
namespace
{
constexpr double twoPi = 6.283185307179586;

float draw (std::uint32_t& state) noexcept
{
    state = dsp::generators::Xorshift32::advance (state);
    return dsp::generators::toUnitFloat (state);
}

unsigned nextPowerOfTwo (unsigned n) noexcept
{
    unsigned p = 1;
    while (p < n)
        p <<= 1;
    return p;
}
} // namespace

float DenseResonator::random() noexcept { return draw (randomState); }

void DenseResonator::prepare (double newSampleRate, double maxTotalDelay)
{
    sampleRate = newSampleRate;
    // NQ_SIMD=avx2 may have been set since this was made: it holds from each prepare on.
    if (lineLoop == LineLoop::sixteenWide && !hasWideVectors())
        setLineLoop (LineLoop::eightWide);
    const auto n = static_cast<unsigned> (maxTotalDelay * 2.2 * sampleRate * 0.0625) + 8u;
    lineLength = nextPowerOfTwo (n);
    // The lines lie interleaved, sample by sample, so one sample's sixteen writes are two vector
    // stores into one cache line.
    memory.assign (static_cast<std::size_t> (lines) * lineLength, 0.0f);
    writePosition = 0;
    followerCoefficient = static_cast<float> (1.0 - std::exp (-12566.370614359172 / sampleRate));
    for (auto& d : delays)
        d = std::min (d, lineLength - 1);
    reset();
}

void DenseResonator::reset() noexcept
{
    std::fill (memory.begin(), memory.end(), 0.0f);
    staleCount = 0;
    clearStates();
}

void DenseResonator::silence() noexcept
{
    if (lineLength == 0)
        return;
    const unsigned hold = std::min (holdSamples(), lineLength);
    clearPositions ((writePosition + lineLength - hold) & (lineLength - 1), hold);
    // Every position but the cleared ones, from the next written on.
    staleCount = lineLength - hold;
    clearStates();
}

void DenseResonator::clearPositions (unsigned first, unsigned count) noexcept
{
    const unsigned tail = std::min (count, lineLength - first);
    float* const data = memory.data();
    std::fill (data + first * lines, data + (first + tail) * lines, 0.0f);
    std::fill (data, data + (count - tail) * lines, 0.0f);
}

void DenseResonator::clearStates() noexcept
{
    allpassState.fill (0.0f);
    shelfInput.fill (0.0f);
    shelfOutput.fill (0.0f);
    lowpassState.fill (0.0f);
    followerState.fill (0.0f);
    smoothedEnergy = 0.0f;
    samplesSinceInput = 1u << 30;
}

void DenseResonator::configure (const DenseSpec& spec) noexcept
{
    // New delays may reach what a silence left uncleared.
    if (staleCount > 0)
        clearPositions (writePosition, staleCount);
    staleCount = 0;
    seed = spec.seed == 0 ? 1u : static_cast<std::uint32_t> (spec.seed);
    std::uint32_t local = seed;

    std::array<double, lines> weights {};
    double total = 0.0;
    for (auto& w : weights)
    {
        w = std::exp ((static_cast<double> (draw (local)) - 0.5) * 1.2);
        total += w;
    }

    const unsigned longest = lineLength > 1 ? lineLength - 1 : 1;
    for (std::size_t j = 0; j < lines; ++j)
    {
        auto d = static_cast<unsigned> (sampleRate * spec.totalDelay * weights[j] / total);
        d = std::min (std::max (d | 1u, 9u), longest);
        for (std::size_t i = 0; i < j; ++i)
            if (d == delays[i])
                d = std::min (d + 2, longest);
        delays[j] = d;

        const float u1 = draw (local), u2 = draw (local);
        tapGainsA[j] = (0.6f + 0.4f * u2) * (u1 >= 0.5f ? 1.0f : -1.0f);
        const float u3 = draw (local), u4 = draw (local);
        tapGainsB[j] = (0.6f + 0.4f * u4) * (u3 >= 0.5f ? 1.0f : -1.0f);
        allpassOffsets[j] = static_cast<float> ((draw (local) - 0.5) * spec.allpassSpread);
        const double frequency = 0.2 + 2.3 * static_cast<double> (draw (local));
        const double phi = frequency * twoPi * 32.0 / sampleRate;
        wanderCos[j] = static_cast<float> (std::cos (phi));
        wanderSin[j] = static_cast<float> (std::sin (phi));
        const float c = std::cos (draw (local) * 6.2832f);
        wanderRe[j] = c;
        wanderIm[j] = 1.0f - c * c > 0.0f ? std::sqrt (1.0f - c * c) : 0.0f;
        inputGains[j] = j % 2 == 0 ? 0.25f : -0.25f;
    }

    nonlinearity = static_cast<float> (spec.nonlinearity);
    wanderDepth = static_cast<float> (spec.wanderDepth);
    wanderCountdown = 0;
    saturationInverse = spec.saturation < 0.05 ? 20.0f : static_cast<float> (1.0 / spec.saturation);
    lowT60 = spec.lowT60;
    midT60 = spec.midT60;
    crossoverHz = spec.crossoverHz;
    highT60 = std::max (0.01, spec.highT60);
    designLossFilters();
}

void DenseResonator::setDecay (double low, double mid) noexcept
{
    lowT60 = low;
    midT60 = mid;
    designLossFilters();
}

void DenseResonator::designLossFilters() noexcept
{
    const double p = std::exp (-twoPi * crossoverHz / sampleRate);
    shelfPole = static_cast<float> (p);
    const double theta = twoPi * std::min (0.45 * sampleRate, 16000.0) / sampleRate;
    for (std::size_t j = 0; j < lines; ++j)
    {
        const double h = -3.0 * delays[j] / sampleRate;
        const double gl = std::pow (10.0, h / (lowT60 < 0.005 ? 0.005 : lowT60));
        const double gh = std::pow (10.0, h / std::max (0.005, midT60));
        shelfB0[j] = static_cast<float> (((1.0 - p) * gl + (1.0 + p) * gh) / 2.0);
        shelfB1[j] = static_cast<float> (((1.0 - p) * gl - (1.0 + p) * gh) / 2.0);
        const double gt = std::pow (10.0, h / highT60);
        const double ratio = gt / std::max (1e-6, gh);
        const double t = std::min (ratio * ratio, 0.999999);
        const double u = 1.0 - t;
        const double w = 1.0 - t * std::cos (theta);
        double a = 0.0;
        if (u > 1e-9)
        {
            const double discriminant = w * w - u * u;
            a = discriminant < 0.0 ? w / u : (w - std::sqrt (discriminant)) / u;
        }
        lowpassCoefficients[j] = static_cast<float> (std::clamp (a, 0.0, 0.99));
    }
}

void DenseResonator::randomiseInput (float spread) noexcept
{
    float sumSquares = 0.0f;
    for (std::size_t j = 0; j < lines; ++j)
    {
        const float u1 = random();
        const float u2 = random();
        float sign = j % 2 == 0 ? 1.0f : -1.0f;
        if (u1 < 0.5f * spread)
            sign = -sign;
        inputGains[j] = (1.0f - u2 * 0.6f * spread) * sign;
        sumSquares += inputGains[j] * inputGains[j];
    }
    const float scale = sumSquares > 0.0f ? 1.0f / std::sqrt (sumSquares) : 0.25f;
    for (auto& g : inputGains)
        g *= scale;
}

void DenseResonator::wanderStep() noexcept
{
    for (std::size_t j = 0; j < lines; ++j)
    {
        const float re = wanderRe[j] * wanderCos[j] - wanderIm[j] * wanderSin[j];
        const float im = wanderRe[j] * wanderSin[j] + wanderIm[j] * wanderCos[j];
        // One Newton step keeps the oscillator on the unit circle without a square root.
        const float norm = 1.5f - 0.5f * (re * re + im * im);
        wanderRe[j] = re * norm;
        wanderIm[j] = im * norm;
        wander[j] = allpassOffsets[j] + wanderDepth * wanderRe[j];
    }
}

DenseOutput DenseResonator::process (float input, float damping) noexcept
{
    DenseOutput result;
    processBlock (&input, damping, &result, 1);
    return result;
}

void DenseResonator::processBlock (const float* input, float damping, DenseOutput* output, int n) noexcept
{
    run (input, damping, nullptr, output, n);
}

void DenseResonator::processClashing (const float* input, DenseClash& clash, DenseOutput* output, int n) noexcept
{
    if (memory.empty())
    {
        // Silence in, so the clash follows silence too.
        for (int k = 0; k < n; ++k)
        {
            output[k] = {};
            clash.follow (0.0f);
        }
        return;
    }
    run (input, 0.0f, &clash, output, n);
}

void DenseResonator::run (const float* input, float damping, DenseClash* clash, DenseOutput* output, int n) noexcept
{
    if (memory.empty())
    {
        std::fill (output, output + std::max (n, 0), DenseOutput {});
        return;
    }
    const float feedback = feedbackFor (damping);
    staleCount -= std::min (staleCount, static_cast<unsigned> (std::max (n, 0)));
    int lastInput = -1;
    for (int k = 0; k < n; ++k)
        lastInput = input[k] != 0.0f ? k : lastInput;
    samplesSinceInput = lastInput >= 0
                            ? static_cast<unsigned> (n - 1 - lastInput)
                            : std::min (samplesSinceInput + static_cast<unsigned> (std::max (n, 0)), 1u << 30);
    for (int done = 0; done < n;)
    {
        // The wander moves every 32 samples, before the sample it is due on.
        if (--wanderCountdown <= 0)
        {
            wanderStep();
            wanderCountdown = 32;
        }
        const int m = std::min (n - done, wanderCountdown);
        kernel (*this, input + done, feedback, clash, output + done, m);
        wanderCountdown -= m - 1;
        done += m;
    }
}

bool DenseResonator::hasDiedAway() const noexcept { return smoothedEnergy <= 1e-9f && samplesSinceInput > lineLength; }

void DenseResonator::idle (int n) noexcept
{
    for (int done = 0; done < n;)
    {
        if (--wanderCountdown <= 0)
        {
            wanderStep();
            wanderCountdown = 32;
        }
        const int m = std::min (n - done, wanderCountdown);
        wanderCountdown -= m - 1;
        done += m;
    }
}

void DenseResonator::setKernelPath (dsp::modal::KernelPath path) noexcept
{
    const bool vector = path == dsp::modal::KernelPath::avx2Fma && dsp::modal::detail::isAvailable (path);
    setLineLoop (vector ? (hasWideVectors() ? LineLoop::sixteenWide : LineLoop::eightWide) : LineLoop::baseline);
}

bool DenseResonator::isAvailable (LineLoop loop) noexcept
{
    switch (loop)
    {
        case LineLoop::baseline: return true;
        case LineLoop::eightWide: return dsp::modal::detail::isAvailable (dsp::modal::KernelPath::avx2Fma);
        case LineLoop::sixteenWide:
            return dsp::modal::detail::isAvailable (dsp::modal::KernelPath::avx2Fma) && hasWideVectors();
    }
    return false;
}

void DenseResonator::setLineLoop (LineLoop loop) noexcept
{
    lineLoop = isAvailable (loop) ? loop : LineLoop::baseline;
    kernelPath = lineLoop == LineLoop::baseline ? dsp::modal::KernelPath::baseline : dsp::modal::KernelPath::avx2Fma;
    kernel =
        lineLoop == LineLoop::sixteenWide ? runAvx512 : (lineLoop == LineLoop::eightWide ? runAvx2Fma : runBaseline);
}

// The line loop is compiled twice: for any x86-64 processor and for AVX2 with FMA, where the 16
// lines run as two 8-wide vectors. The processor is asked once which one to run.
// The helpers below are always inlined, so the note that 32-byte vectors pass differently
// without AVX concerns no real call.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace
{
// Eight lines per vector; in the baseline build the compiler splits each into two SSE halves.
// Element-wise +, −, ×, ÷ and comparisons round exactly as the scalar operations do.
typedef float Eight __attribute__ ((vector_size (32)));
typedef int EightMask __attribute__ ((vector_size (32)));
typedef int EightIndex __attribute__ ((vector_size (32)));

/** v in every lane, as one broadcast: built lane by lane, the compiler inserted it eight times. */
__attribute__ ((always_inline)) inline Eight splat (float v) noexcept
{
    return __builtin_shuffle (Eight { v }, EightMask {});
}

template <std::size_t lines>
__attribute__ ((always_inline)) inline void load (const std::array<float, lines>& from, Eight (&to)[2]) noexcept
{
    std::memcpy (&to[0], from.data(), sizeof (Eight));
    std::memcpy (&to[1], from.data() + 8, sizeof (Eight));
}

template <std::size_t lines>
__attribute__ ((always_inline)) inline void store (const Eight (&from)[2], std::array<float, lines>& to) noexcept
{
    std::memcpy (to.data(), &from[0], sizeof (Eight));
    std::memcpy (to.data() + 8, &from[1], sizeof (Eight));
}

__attribute__ ((always_inline)) inline Eight gather (const float* memory, const EightIndex& at) noexcept
{
    return Eight { memory[at[0]], memory[at[1]], memory[at[2]], memory[at[3]],
                   memory[at[4]], memory[at[5]], memory[at[6]], memory[at[7]] };
}

/** Sums of neighbouring pairs: a0+a1 a2+a3 b0+b1 b2+b3, and the same for the upper four lanes. */
__attribute__ ((always_inline)) inline Eight pairSums (Eight a, Eight b) noexcept
{
    const EightMask even { 0, 2, 8, 10, 4, 6, 12, 14 }, odd { 1, 3, 9, 11, 5, 7, 13, 15 };
    return __builtin_shuffle (a, b, even) + __builtin_shuffle (a, b, odd);
}

/** |v| lane by lane as the sign bit cleared: one operation where a comparison picked v or -v. */
__attribute__ ((always_inline)) inline Eight magnitudeOf (Eight v) noexcept
{
    return reinterpret_cast<Eight> (reinterpret_cast<EightMask> (v) & 0x7fffffff);
}

/** One butterfly pass of span 1, 2 or 4 inside a vector: a + b at the lower place, a − b at the upper.
    sign is −1 at the upper places and 1 at the lower: the product is exact, so the sum (fused or
    not) rounds as the plain sum or difference would, with one shuffle and one operation a pass. */
__attribute__ ((always_inline)) inline Eight butterflies (Eight v, EightMask swap, Eight sign) noexcept
{
    const Eight swapped = __builtin_shuffle (v, swap);
    return swapped + v * sign;
}

} // namespace

template <bool clashing>
__attribute__ ((always_inline)) inline void DenseResonator::runLines (DenseResonator& r, const float* input,
                                                                      float feedback, DenseClash* clash,
                                                                      DenseOutput* output, int n) noexcept
{
    const unsigned mask = r.lineLength - 1;
    // The states live in locals for the chunk: the delay memory is float too, so the compiler
    // would otherwise reload every member after each write to it.
    Eight shelfInput[2], shelfOutput[2], lowpassState[2], followerState[2], allpassState[2];
    Eight shelfB0[2], shelfB1[2], lowpassKeep[2], wander[2], inputGains[2];
    load (r.shelfInput, shelfInput);
    load (r.shelfOutput, shelfOutput);
    load (r.lowpassState, lowpassState);
    load (r.followerState, followerState);
    load (r.allpassState, allpassState);
    load (r.shelfB0, shelfB0);
    load (r.shelfB1, shelfB1);
    load (r.wander, wander);
    load (r.inputGains, inputGains);
    {
        Lanes keep {};
        for (std::size_t j = 0; j < lines; ++j)
            keep[j] = 1.0f - r.lowpassCoefficients[j];
        load (keep, lowpassKeep);
    }
    Eight tapGainsA[2], tapGainsB[2];
    load (r.tapGainsA, tapGainsA);
    load (r.tapGainsB, tapGainsB);
    const std::array<unsigned, lines> delays = r.delays;
    const Eight shelfPole = splat (r.shelfPole), followerCoefficient = splat (r.followerCoefficient),
                nonlinearity = splat (r.nonlinearity), saturationInverse = splat (r.saturationInverse),
                one = splat (1.0f), two = splat (2.0f), limit = splat (0.9f);
    const Eight steadyWriteGain = splat (feedback * 0.25f);
    DenseClash clashState = clashing ? *clash : DenseClash {};
    const EightMask swap1 { 1, 0, 3, 2, 5, 4, 7, 6 }, swap2 { 2, 3, 0, 1, 6, 7, 4, 5 },
        swap4 { 4, 5, 6, 7, 0, 1, 2, 3 };
    const Eight sign1 { 1, -1, 1, -1, 1, -1, 1, -1 }, sign2 { 1, 1, -1, -1, 1, 1, -1, -1 },
        sign4 { 1, 1, 1, 1, -1, -1, -1, -1 };
    float smoothedEnergy = r.smoothedEnergy;
    unsigned writePosition = r.writePosition;
    float* const memory = r.memory.data();
    // Where each line is read, as sample times sixteen plus line: one step per sample, wrapped.
    EightIndex readAt[2];
    for (unsigned j = 0; j < lines; ++j)
        readAt[j / 8][j % 8] = static_cast<int> ((((writePosition + r.lineLength - delays[j]) & mask) * lines) + j);
    const EightIndex stepRead = EightIndex {} + static_cast<int> (lines),
                     wrapRead = EightIndex {} + static_cast<int> (r.lineLength * lines - 1);

    // Each sample runs in three stages, a sample apart (runStaggered).
    struct Filtered
    {
        Eight l[2], follower[2];
    };
    struct Rotation
    {
        Eight l[2], c[2], s[2];
    };
    const auto filter = [&](Filtered & f) __attribute__ ((always_inline))
    {
        // Reading the lines is a gather, built lane by lane in registers: sixteen scalar stores
        // read back as two vectors would stall on store forwarding every sample.
        const Eight x[2] { gather (memory, readAt[0]), gather (memory, readAt[1]) };
#pragma GCC unroll 2
        for (int h = 0; h < 2; ++h)
            readAt[h] = (readAt[h] + stepRead) & wrapRead;
#pragma GCC unroll 2
        for (int h = 0; h < 2; ++h)
        {
            const Eight y = shelfPole * shelfOutput[h] + shelfB0[h] * x[h] + shelfB1[h] * shelfInput[h];
            shelfInput[h] = x[h];
            shelfOutput[h] = y;
            lowpassState[h] += lowpassKeep[h] * (y - lowpassState[h]);
            f.l[h] = lowpassState[h];
            followerState[h] += followerCoefficient * (f.l[h] - followerState[h]);
            f.follower[h] = followerState[h];
        }
    };
    const auto rotation = [&](const Filtered& f, Rotation& o) __attribute__ ((always_inline))
    {
#pragma GCC unroll 2
        for (int h = 0; h < 2; ++h)
        {
            // k = clamp (b / d + wander) with b the bent follower and d its saturating divisor,
            // carried as the fraction u / d so that the saturation and the rotation's
            // 1 / (1 + k²) share one division: c = (d² − u²) / (d² + u²), s = 2ud / (d² + u²).
            const Eight b = nonlinearity * f.follower[h];
            const Eight magnitude = magnitudeOf (b);
            const Eight d = one + magnitude * saturationInverse;
            Eight u = b + wander[h] * d;
            const Eight bound = limit * d;
            u = u < -bound ? -bound : u;
            u = bound < u ? bound : u;
            const Eight dd = d * d, uu = u * u;
            const Eight inverse = one / (dd + uu);
            o.l[h] = f.l[h];
            o.c[h] = (dd - uu) * inverse;
            o.s[h] = two * u * d * inverse;
        }
    };
    const auto mix = [&](const Rotation& q, int i) __attribute__ ((always_inline))
    {
        Eight out[2];
#pragma GCC unroll 2
        for (int h = 0; h < 2; ++h)
        {
            out[h] = q.c[h] * q.l[h] + q.s[h] * allpassState[h];
            allpassState[h] = q.s[h] * q.l[h] - q.c[h] * allpassState[h];
        }

        // The four sums over the lines as vectors, then one pairwise reduction for all four,
        // in line order.
        const Eight sumA = tapGainsA[0] * out[0] + tapGainsA[1] * out[1];
        const Eight sumB = tapGainsB[0] * out[0] + tapGainsB[1] * out[1];
        const Eight sumS = out[0] + out[1];
        const Eight sumE = out[0] * out[0] + out[1] * out[1];
        const Eight ab = pairSums (sumA, sumB), se = pairSums (sumS, sumE);
        const Eight all = pairSums (ab, se); // A B S E of lanes 0-3, then of lanes 4-7
        // Both halves added as one vector: the same four sums.
        typedef float Four __attribute__ ((vector_size (16)));
        const Four sums =
            __builtin_shufflevector (all, all, 0, 1, 2, 3) + __builtin_shufflevector (all, all, 4, 5, 6, 7);
        const Four scaled = 0.25f * sums;
        const float energySum = sums[3];
        output[i] = DenseOutput { scaled[0], scaled[1], scaled[2] };
        Eight writeGain = steadyWriteGain;
        if constexpr (clashing)
        {
            // This sample's damping was set after the one before; its sum sets the next one's.
            writeGain = splat (feedbackFor (clashState.damping) * 0.25f);
            clashState.follow (output[i].sum);
        }
        smoothedEnergy = 0.999f * smoothedEnergy + 0.001f * energySum;

        // The Hadamard mix: passes of span 1, 2 and 4 inside each vector, then 8 between them.
#pragma GCC unroll 2
        for (int h = 0; h < 2; ++h)
            out[h] = butterflies (butterflies (butterflies (out[h], swap1, sign1), swap2, sign2), swap4, sign4);
        const Eight low = out[0] + out[1];
        const Eight high = out[0] - out[1];

        const Eight in = splat (input[i]);
        Eight written[2] { writeGain * low + in * inputGains[0], writeGain * high + in * inputGains[1] };
        std::memcpy (memory + lines * writePosition, &written[0], sizeof (Eight));
        std::memcpy (memory + lines * writePosition + 8, &written[1], sizeof (Eight));
        writePosition = (writePosition + 1) & mask;
    };

    runStaggered<Filtered, Rotation> (n, filter, rotation, mix);

    store (shelfInput, r.shelfInput);
    store (shelfOutput, r.shelfOutput);
    store (lowpassState, r.lowpassState);
    store (followerState, r.followerState);
    store (allpassState, r.allpassState);
    r.smoothedEnergy = smoothedEnergy;
    r.writePosition = writePosition;
    if constexpr (clashing)
        *clash = clashState;
}

void DenseResonator::runBaseline (DenseResonator& r, const float* input, float feedback, DenseClash* clash,
                                  DenseOutput* output, int n) noexcept
{
    if (clash != nullptr)
        runLines<true> (r, input, feedback, clash, output, n);
    else
        runLines<false> (r, input, feedback, clash, output, n);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__ ((target ("avx2,fma"))) void DenseResonator::runAvx2Fma (DenseResonator& r, const float* input,
                                                                       float feedback, DenseClash* clash,
                                                                       DenseOutput* output, int n) noexcept
{
    if (clash != nullptr)
        runLines<true> (r, input, feedback, clash, output, n);
    else
        runLines<false> (r, input, feedback, clash, output, n);
}
#else
void DenseResonator::runAvx2Fma (DenseResonator& r, const float* input, float feedback, DenseClash* clash,
                                 DenseOutput* output, int n) noexcept
{
    runBaseline (r, input, feedback, clash, output, n);
}
#endif

} // namespace nq::drums
