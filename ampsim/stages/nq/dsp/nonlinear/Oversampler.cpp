/*
 * Raises a block above the host rate through a chain of half-band stages that each double it, and
 * brings it back through a matching chain run in reverse. prepare designs the stages and sizes the
 * buffers, so it has to come first. upsample then leaves its result in oversampled and returns a
 * span over it, which can be altered in place before downsample reads the same buffer, using the
 * block size that upsample stored. Each stage keeps past samples at the front of its lines, so
 * successive blocks join without a seam.
 */
#include "nq/dsp/nonlinear/Oversampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::dsp::nonlinear
{
namespace
{
#pragma GCC diagnostic ignored "-Wpsabi"
using Lanes = float __attribute__ ((vector_size (16)));

/** The dot product of n taps (a multiple of eight) with n contiguous samples, in eight running sums. */
[[gnu::always_inline]] inline float dot (const float* taps, const float* samples, std::size_t n) noexcept
{
    Lanes a {}, b {};
    for (std::size_t k = 0; k < n; k += 8)
    {
        Lanes t0, t1, s0, s1;
        // Copying through memcpy allows any alignment, which is needed because the sample windows
        // start at every offset of the line.
        __builtin_memcpy (&t0, taps + k, sizeof (Lanes));
        __builtin_memcpy (&t1, taps + k + 4, sizeof (Lanes));
        __builtin_memcpy (&s0, samples + k, sizeof (Lanes));
        __builtin_memcpy (&s1, samples + k + 4, sizeof (Lanes));
        a += t0 * s0;
        b += t1 * s1;
    }
    const Lanes s = a + b;
    return (s[0] + s[1]) + (s[2] + s[3]);
}

using OversamplerWideLanes = float __attribute__ ((vector_size (32)));

/** dot with one eight-lane sum in place of the two four-lane ones: its lower half is the first
    sum and its upper half the second, added in the same order, so the result is the same to the
    bit. A tap count known when compiled (fixed, else n) unrolls the loop: the same sums without
    its counting. */
template <std::size_t fixed>
[[gnu::always_inline, gnu::target ("avx2")]] inline float oversamplerDotWide (const float* taps, const float* samples,
                                                                              std::size_t n) noexcept
{
    // With fixed at 0 the count comes from n at run time.
    const std::size_t count = fixed != 0 ? fixed : n;
    OversamplerWideLanes sum {};
#pragma GCC unroll 8
    for (std::size_t k = 0; k < count; k += 8)
    {
        OversamplerWideLanes t, x;
        __builtin_memcpy (&t, taps + k, sizeof (OversamplerWideLanes));
        __builtin_memcpy (&x, samples + k, sizeof (OversamplerWideLanes));
        sum += t * x;
    }
    const Lanes s = Lanes { sum[0], sum[1], sum[2], sum[3] } + Lanes { sum[4], sum[5], sum[6], sum[7] };
    return (s[0] + s[1]) + (s[2] + s[3]);
}

/** The odd-tap outputs of a block going up: output[2 j + 1] from the window ending at sample j. */
void oversamplerOddOutputs (const float* taps, std::size_t size, const float* line, std::size_t n,
                            float* output) noexcept
{
    // The window covers line[j + 1] to line[j + size], and sample j sits at size + j. The factor 2
    // makes up for the taps, which sum to only about one half.
    for (std::size_t j = 0; j < n; ++j)
        output[2 * j + 1] = 2.0f * dot (taps, line + j + 1, size);
}

template <std::size_t fixed>
__attribute__ ((target ("avx2"))) void oversamplerOddOutputsSized (const float* taps, std::size_t size,
                                                                   const float* line, std::size_t n,
                                                                   float* output) noexcept
{
    for (std::size_t j = 0; j < n; ++j)
        output[2 * j + 1] = 2.0f * oversamplerDotWide<fixed> (taps, line + j + 1, size);
}

// May run only on a processor with AVX2; upsampleBlock checks the stage's wide flag before
// choosing it.
__attribute__ ((target ("avx2"))) void oversamplerOddOutputsWide (const float* taps, std::size_t size,
                                                                  const float* line, std::size_t n,
                                                                  float* output) noexcept
{
    // The stages' tap counts, padded to whole lanes, lie between 8 and 64.
    switch (size)
    {
        case 8: return oversamplerOddOutputsSized<8> (taps, size, line, n, output);
        case 16: return oversamplerOddOutputsSized<16> (taps, size, line, n, output);
        case 24: return oversamplerOddOutputsSized<24> (taps, size, line, n, output);
        case 32: return oversamplerOddOutputsSized<32> (taps, size, line, n, output);
        case 40: return oversamplerOddOutputsSized<40> (taps, size, line, n, output);
        case 48: return oversamplerOddOutputsSized<48> (taps, size, line, n, output);
        case 56: return oversamplerOddOutputsSized<56> (taps, size, line, n, output);
        case 64: return oversamplerOddOutputsSized<64> (taps, size, line, n, output);
        // Other lengths still work, with the loop counted at run time.
        default: return oversamplerOddOutputsSized<0> (taps, size, line, n, output);
    }
}

/** A block going down: half the first samples plus the odd taps against the second samples. */
void oversamplerDecimate (const float* taps, std::size_t size, const float* firsts, const float* seconds, std::size_t n,
                          float* output) noexcept
{
    // The window ends at seconds[size + j - 1], one before the second sample of pair j, which
    // therefore first counts in the next output.
    for (std::size_t j = 0; j < n; ++j)
        output[j] = 0.5f * firsts[j] + dot (taps, seconds + j, size);
}

template <std::size_t fixed>
__attribute__ ((target ("avx2"))) void oversamplerDecimateSized (const float* taps, std::size_t size,
                                                                 const float* firsts, const float* seconds,
                                                                 std::size_t n, float* output) noexcept
{
    for (std::size_t j = 0; j < n; ++j)
        output[j] = 0.5f * firsts[j] + oversamplerDotWide<fixed> (taps, seconds + j, size);
}

__attribute__ ((target ("avx2"))) void oversamplerDecimateWide (const float* taps, std::size_t size,
                                                                const float* firsts, const float* seconds,
                                                                std::size_t n, float* output) noexcept
{
    switch (size)
    {
        case 8: return oversamplerDecimateSized<8> (taps, size, firsts, seconds, n, output);
        case 16: return oversamplerDecimateSized<16> (taps, size, firsts, seconds, n, output);
        case 24: return oversamplerDecimateSized<24> (taps, size, firsts, seconds, n, output);
        case 32: return oversamplerDecimateSized<32> (taps, size, firsts, seconds, n, output);
        case 40: return oversamplerDecimateSized<40> (taps, size, firsts, seconds, n, output);
        case 48: return oversamplerDecimateSized<48> (taps, size, firsts, seconds, n, output);
        case 56: return oversamplerDecimateSized<56> (taps, size, firsts, seconds, n, output);
        case 64: return oversamplerDecimateSized<64> (taps, size, firsts, seconds, n, output);
        default: return oversamplerDecimateSized<0> (taps, size, firsts, seconds, n, output);
    }
}

// Rounds up to a multiple of eight, as the dot products step by eight: 12 taps become 16, and 16
// stay 16.
std::size_t paddedLength (int taps) noexcept { return (static_cast<std::size_t> (taps) + 7) / 8 * 8; }

// Sums the power series whose terms are the squares of (x/2)^k / k!. For x = 2 the sum starts 1 +
// 1 + 0.25. It stops once a term no longer matters to a double, or after 59 terms.
double besselI0 (double x) noexcept
{
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k <= 59; ++k)
    {
        term *= (x / 2.0) / k;
        const double squared = term * term;
        sum += squared;
        if (squared < 1e-18 * sum)
            break;
    }
    return sum;
}
} // namespace

// Kaiser's empirical window shape for a given stopband attenuation; 80 dB gives 0.1102 * 71.3,
// about 7.86. Below 21 dB the power would have a negative base and return NaN, which is why
// prepare raises the attenuation to at least 21.
double Oversampler::kaiserBeta (double attenuationDb) noexcept
{
    if (attenuationDb > 50.0)
        return 0.1102 * (attenuationDb - 8.7);
    return 0.5842 * std::pow (attenuationDb - 21.0, 0.4) + 0.07886 * (attenuationDb - 21.0);
}

// Designs a windowed-sinc half-band filter with its centre at tap 2 * delay, and stores only the
// odd taps. The other taps are zero apart from the centre, which the block methods apply as a
// plain delayed sample. It allocates and clears the history.
void Oversampler::HalfBandStage::design (double transitionWidth, double attenuationDb)
{
    const double beta = kaiserBeta (attenuationDb);
    // Kaiser's length estimate, divided by 4 and rounded up. With 80 dB and a width of 0.25 it is
    // 72 / 3.589 / 4 = 5.02, so delay becomes 6, giving 12 stored taps padded to 16.
    delay = static_cast<int> (
        std::ceil (((attenuationDb - 8.0) / (2.285 * 2.0 * std::numbers::pi * transitionWidth)) / 4.0));
    delay = std::max (delay, 1);

    const int n = 4 * delay;
    coefficients.assign (static_cast<std::size_t> (2 * delay), 0.0f);
    const double i0Beta = besselI0 (beta);
    for (int j = 1; j < n; j += 2)
    {
        // u runs across the window from just above -1 to just below 1; the max below guards the
        // root against a slightly negative rounding result.
        const double u = 2.0 * j / n - 1.0;
        const double w = besselI0 (beta * std::sqrt (std::max (1.0 - u * u, 0.0))) / i0Beta;
        // j is odd and 2 * delay even, so o is never 0 and the sine quotient needs no special case
        // at the centre.
        const double o = j - 2 * delay;
        const double x = std::numbers::pi * o / 2.0;
        coefficients[static_cast<std::size_t> ((j - 1) / 2)] = static_cast<float> (0.5 * std::sin (x) / x * w);
    }

    // The taps against the samples oldest first; the padding's zeros meet samples older still.
    const auto padded = paddedLength (2 * delay);
    reversed.assign (padded, 0.0f);
    // With 12 taps padded to 16, tap 0 lands in slot 15 and tap 11 in slot 4, leaving zeros in
    // slots 0 to 3.
    for (int k = 0; k < 2 * delay; ++k)
        reversed[padded - 1 - static_cast<std::size_t> (k)] = coefficients[static_cast<std::size_t> (k)];
    wide = __builtin_cpu_supports ("avx2") != 0;
    // Leaves room for the single-sample calls until a larger block is set.
    setMaximumBlock (1);
}

// Each line holds its history followed by up to n new samples, so a block longer than n would
// write past the end. Resizing also clears the history.
void Oversampler::HalfBandStage::setMaximumBlock (std::size_t n)
{
    n = std::max<std::size_t> (n, 1);
    upLine.assign (reversed.size() + n, 0.0f);
    downSeconds.assign (reversed.size() + n, 0.0f);
    downFirsts.assign (static_cast<std::size_t> (delay) + n, 0.0f);
}

void Oversampler::HalfBandStage::reset() noexcept
{
    std::fill (upLine.begin(), upLine.end(), 0.0f);
    std::fill (downSeconds.begin(), downSeconds.end(), 0.0f);
    std::fill (downFirsts.begin(), downFirsts.end(), 0.0f);
}

// Goes through the block path with one sample, so single and block calls share the same history
// and can be mixed.
void Oversampler::HalfBandStage::upsample (float input, float& first, float& second) noexcept
{
    float pair[2];
    upsampleBlock (&input, 1, pair);
    first = pair[0];
    second = pair[1];
}

float Oversampler::HalfBandStage::downsample (float firstSample, float secondSample) noexcept
{
    const float pair[2] = { firstSample, secondSample };
    float out = 0.0f;
    downsampleBlock (pair, 1, &out);
    return out;
}

// Output 2 j is the input delayed by delay samples, the centre tap after the gain of 2. Output 2 j
// + 1 is interpolated halfway between that sample and the next one. n must not exceed the size
// given to setMaximumBlock.
void Oversampler::HalfBandStage::upsampleBlock (const float* input, std::size_t n, float* output) noexcept
{
    const std::size_t size = reversed.size();
    const auto d = static_cast<std::size_t> (delay);
    float* line = upLine.data();
    std::copy_n (input, n, line + size);
    // x[j] is at size + j; its window of the taps ends there.
    for (std::size_t j = 0; j < n; ++j)
        output[2 * j] = line[size + j - d];
    (wide ? oversamplerOddOutputsWide : oversamplerOddOutputs) (reversed.data(), size, line, n, output);
    // The newest size samples become the history in front of the next block.
    std::copy_n (line + n, size, line);
}

void Oversampler::HalfBandStage::downsampleBlock (const float* pairs, std::size_t n, float* output) noexcept
{
    // Each output is half the first sample D pairs back plus the odd taps against the second samples of
    // the pairs before its own.
    const std::size_t size = reversed.size();
    const auto d = static_cast<std::size_t> (delay);
    float* seconds = downSeconds.data();
    float* firsts = downFirsts.data();
    // Both halves of the pairs are copied out before any output is written, so output may be the
    // same buffer as pairs. Oversampler::downsample depends on this.
    for (std::size_t j = 0; j < n; ++j)
    {
        firsts[d + j] = pairs[2 * j];
        seconds[size + j] = pairs[2 * j + 1];
    }
    (wide ? oversamplerDecimateWide : oversamplerDecimate) (reversed.data(), size, firsts, seconds, n, output);
    std::copy_n (seconds + n, size, seconds);
    std::copy_n (firsts + n, d, firsts);
}

void Oversampler::prepare (int newFactor, unsigned maximumBlockSize, double attenuationDb, double hostStageWidth)
{
    // clamp would let NaN through, so a width that is not finite falls back to the standard one.
    hostStageWidth = std::isfinite (hostStageWidth) ? std::clamp (hostStageWidth, 0.01, 0.25) : standardHostStageWidth;
    factor = std::max (newFactor, 1);
    attenuationDb = std::max (attenuationDb, 21.0);

    int stages = 0;
    // Counts the doublings: a factor of 8 gives three stages, and a factor of 1 gives none, so
    // blocks then pass through unchanged.
    for (int f = factor; f >= 2; f /= 2)
        ++stages;

    upStages.assign (static_cast<std::size_t> (stages), {});
    downStages.assign (static_cast<std::size_t> (stages), {});
    for (std::size_t i = 0; i < upStages.size(); ++i)
    {
        // Stage 0 works next to the host band and needs the sharpest filter. Later stages have
        // more empty spectrum around the signal, so a wide transition and fewer taps do.
        const double width = i == 0 ? hostStageWidth : 0.25;
        upStages[i].design (width, attenuationDb);
        downStages[i].design (width, attenuationDb);
    }

    maximumBlock = std::max (maximumBlockSize, 1u);
    // Has to follow design, which sizes the lines for a single sample.
    for (std::size_t i = 0; i < upStages.size(); ++i)
    {
        // Stage i works blocks of the host block doubled i times, whichever the direction.
        upStages[i].setMaximumBlock (maximumBlock << i);
        downStages[i].setMaximumBlock (maximumBlock << i);
    }
    // A block of 64 with three stages needs 512 samples.
    const auto size = maximumBlock * (static_cast<std::size_t> (1) << stages);
    oversampled.assign (size, 0.0f);
    scratch.assign (size, 0.0f);
    // Until the next upsample, downsample has nothing to write.
    blockSize = 0;
}

void Oversampler::reset() noexcept
{
    for (auto& stage : upStages)
        stage.reset();
    for (auto& stage : downStages)
        stage.reset();
    std::fill (oversampled.begin(), oversampled.end(), 0.0f);
}

std::span<float> Oversampler::upsample (std::span<const float> input) noexcept
{
    // Input beyond the prepared maximum is left out, which keeps the stages within their buffers.
    blockSize = std::min (input.size(), maximumBlock);
    std::copy_n (input.begin(), blockSize, oversampled.begin());

    std::size_t count = blockSize;
    for (auto& stage : upStages)
    {
        // Stages write to scratch and the result is copied back, so each finds its input in
        // oversampled. With three stages, 48 samples grow to 96, 192 and 384.
        stage.upsampleBlock (oversampled.data(), count, scratch.data());
        count *= 2;
        std::copy_n (scratch.begin(), count, oversampled.begin());
    }
    return { oversampled.data(), count };
}

void Oversampler::downsample (std::span<float> output) noexcept
{
    std::size_t count = blockSize << upStages.size();
    // The stage that doubled last is undone first, so each filter meets the rate it was designed
    // for.
    for (auto stage = downStages.rbegin(); stage != downStages.rend(); ++stage)
    {
        count /= 2;
        stage->downsampleBlock (oversampled.data(), count, oversampled.data());
    }
    // A shorter output gets only the start of the block, though the stages have still taken in all
    // of it.
    std::copy_n (oversampled.begin(), std::min (blockSize, output.size()), output.begin());
}

// Going up and coming down each delay by the stage's low-rate delay, and stage i runs at 2^i times
// the host rate, so twice that delay is divided by 2^i and rounded up. Delays of 13 and 6 give 26
// + 6 = 32 host samples.
int Oversampler::getLatencySamples() const noexcept
{
    int latency = 0;
    for (std::size_t i = 0; i < upStages.size(); ++i)
    {
        const int scale = 1 << i;
        latency += (scale + 2 * upStages[i].getDelayLowRate() - 1) / scale;
    }
    return latency;
}
} // namespace nq::dsp::nonlinear
