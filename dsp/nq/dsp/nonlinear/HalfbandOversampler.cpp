/*
 * Raises a block to 2, 4 or 8 times its rate through a chain of halfband stages, and brings it
 * back through the same stages in reverse. upsample returns a view of the last internal buffer;
 * the caller alters it in place and downsample then reads it from there. Each stage keeps its
 * filter history between calls, so consecutive blocks join without a seam. prepare does the
 * allocating and must run before either direction.
 */
#include "nq/dsp/nonlinear/HalfbandOversampler.h"
#include "nq/dsp/core/Preconditions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace nq::dsp::nonlinear
{
namespace
{
// Sums the squared terms of the power series; the arguments here stay at or below 8.96, where 39
// terms are ample.
double besselI0 (double z)
{
    double sum = 1.0;
    double term = 1.0; // (z/2)^m / m!
    for (int m = 1; m <= 39; ++m)
    {
        term *= (z / 2.0) / m;
        sum += term * term;
    }
    return sum;
}

// K sets the filter length, 2K + 2 stored taps. D is an extra delay at the stage's lower rate that
// makes its latency a whole number of base-rate samples.
struct StageShape
{
    std::size_t K;
    std::size_t D;
};

// The first stage runs at the lowest rate and carries the longest filter.
constexpr std::array<StageShape, 3> stageShapes { { { 17, 0 }, { 5, 1 }, { 3, 1 } } };
} // namespace

void HalfbandOversampler::Stage::prepare (std::size_t K, std::size_t D)
{
    quarter = K;
    const std::size_t taps = 2 * K + 2;
    const double centre = static_cast<double> (2 * K + 1);
    const double beta = 8.96;
    const double i0Beta = besselI0 (beta);
    std::vector<double> design (taps);
    double sum = 0.0;
    for (std::size_t i = 0; i < taps; ++i)
    {
        // The centre is odd, so the offset is odd too and never 0, and the sinc below needs no
        // special case. Only these taps are stored: a halfband filter's other taps are zero except
        // the middle one, which becomes a plain delay.
        const double offset = static_cast<double> (2 * i) - centre;
        const double x = std::numbers::pi * offset * 0.5;
        const double sinc = std::sin (x) / x;
        const double r = offset / centre;
        const double inside = 1.0 - r * r;
        const double window = inside > 0.0 ? besselI0 (beta * std::sqrt (inside)) / i0Beta : besselI0 (0.0) / i0Beta;
        design[i] = window * sinc;
        sum += design[i];
    }
    coefficients.resize (taps);
    // Scaled to sum to 1, so the filtered branch matches the unit gain of the delayed branch at
    // DC.
    for (std::size_t i = 0; i < taps; ++i)
        coefficients[i] = static_cast<float> (design[i] / sum);
    upHistory.assign (taps, 0.0f);
    evenHistory.assign (taps, 0.0f);
    oddHistory.assign (taps, 0.0f);
    delayRing.assign (D, 0.0f);
    reset();
}

void HalfbandOversampler::Stage::reset() noexcept
{
    std::fill (upHistory.begin(), upHistory.end(), 0.0f);
    std::fill (evenHistory.begin(), evenHistory.end(), 0.0f);
    std::fill (oddHistory.begin(), oddHistory.end(), 0.0f);
    std::fill (delayRing.begin(), delayRing.end(), 0.0f);
    upPosition = 0;
    downPosition = 0;
    delayPosition = 0;
}

void HalfbandOversampler::Stage::up (std::span<const float> in, std::span<float> out) noexcept
{
    const std::size_t N = coefficients.size();
    for (std::size_t j = 0; j < in.size(); ++j)
    {
        const std::size_t p = upPosition;
        upHistory[p] = in[j];
        float even = 0.0f;
        // Newest first: h[p], h[p - 1], ... wrapping below 0.
        std::size_t i = 0;
        // With N = 8 and p = 2 this loop visits 2, 1, 0 and the next one 7 down to 3; i runs on
        // across both.
        for (std::size_t h = p + 1; h-- > 0; ++i)
            even += coefficients[i] * upHistory[h];
        for (std::size_t h = N; i < N; ++i)
            even += coefficients[i] * upHistory[--h];
        out[2 * j] = even;
        // The middle tap as a copy of the input K samples ago. Both branches then lag by 2K + 1
        // output samples, 35 for K = 17; adding N keeps the unsigned index from wrapping.
        out[2 * j + 1] = upHistory[(p + N - quarter) % N];
        upPosition = p + 1 == N ? 0 : p + 1;
    }
}

void HalfbandOversampler::Stage::down (std::span<const float> in, std::span<float> out) noexcept
{
    const std::size_t N = coefficients.size();
    for (std::size_t j = 0; j < out.size(); ++j)
    {
        const std::size_t p = downPosition;
        evenHistory[p] = in[2 * j];
        oddHistory[p] = in[2 * j + 1];
        float filtered = 0.0f;
        std::size_t i = 0;
        for (std::size_t h = p + 1; h-- > 0; ++i)
            filtered += coefficients[i] * evenHistory[h];
        for (std::size_t h = N; i < N; ++i)
            filtered += coefficients[i] * evenHistory[--h];
        // One step older than in up, because the odd sample comes after the even one in its pair;
        // this lines it up with the filter's centre. Halving averages two branches of unit gain.
        const float y = 0.5f * (filtered + oddHistory[(p + N - quarter - 1) % N]);
        if (delayRing.empty())
            out[j] = y;
        else
        {
            // Read before write, so a value comes out one full turn of the ring later.
            out[j] = delayRing[delayPosition];
            delayRing[delayPosition] = y;
            delayPosition = delayPosition + 1 == delayRing.size() ? 0 : delayPosition + 1;
        }
        downPosition = p + 1 == N ? 0 : p + 1;
    }
}

void HalfbandOversampler::prepare (int newFactor, std::size_t maxBlockSize)
{
    std::size_t count = 0;
    if (newFactor == 2)
        count = 1;
    else if (newFactor == 4)
        count = 2;
    else if (newFactor == 8)
        count = 3;
    // Any factor other than 2, 4 or 8 becomes 1, a plain copy through a single buffer.
    factor = count == 0 ? 1 : newFactor;
    maxBlock = maxBlockSize;
    stages.assign (count, Stage {});
    buffers.clear();
    latency = 0;
    for (std::size_t k = 0; k < count; ++k)
    {
        stages[k].prepare (stageShapes[k].K, stageShapes[k].D);
        buffers.emplace_back (2 * maxBlockSize * (std::size_t { 1 } << k), 0.0f);
        // Up and down together cost 2K + 1 samples at the stage's lower rate, and the shift
        // converts them to the base rate: 35, then 12 >> 1 = 6, then 8 >> 2 = 2, so 43 for factor
        // 8.
        latency += (2 * stageShapes[k].K + 1 + stageShapes[k].D) >> k;
    }
    if (count == 0)
        buffers.emplace_back (maxBlockSize, 0.0f);
    lastCount = 0;
}

void HalfbandOversampler::reset() noexcept
{
    for (auto& s : stages)
        s.reset();
}

std::span<float> HalfbandOversampler::upsample (std::span<const float> input) noexcept
{
    NQ_DSP_EXPECTS (!buffers.empty()); // prepared
    NQ_DSP_EXPECTS (input.size() <= maxBlock);
    const std::size_t n = std::min (input.size(), maxBlock);
    lastCount = n;
    if (buffers.empty())
        return {};
    if (stages.empty())
    {
        std::copy_n (input.begin(), n, buffers[0].begin());
        return { buffers[0].data(), n };
    }
    std::span<const float> from = input.first (n);
    std::size_t count = n;
    for (std::size_t k = 0; k < stages.size(); ++k)
    {
        count *= 2;
        std::span<float> to { buffers[k].data(), count };
        stages[k].up (from, to);
        from = to;
    }
    // The view stays valid until the next prepare, but the next upsample overwrites its contents.
    return { buffers.back().data(), count };
}

void HalfbandOversampler::downsample (std::span<float> output) noexcept
{
    if (buffers.empty())
        return;
    if (stages.empty())
    {
        std::copy_n (buffers[0].begin(), std::min (lastCount, output.size()), output.begin());
        return;
    }
    // The length comes from output here, so pass a span as long as the last input.
    const std::size_t n = std::min (output.size(), maxBlock);
    for (std::size_t k = stages.size(); k-- > 0;)
    {
        // For n = 64 at factor 8 the last stage turns 512 samples into 256, then 128, then 64.
        // Lower buffers are reused as scratch, which destroys what upsample left there.
        const std::size_t outCount = n << k;
        std::span<const float> from { buffers[k].data(), outCount * 2 };
        std::span<float> to = k == 0 ? output.first (n) : std::span<float> { buffers[k - 1].data(), outCount };
        stages[k].down (from, to);
    }
}
} // namespace nq::dsp::nonlinear
