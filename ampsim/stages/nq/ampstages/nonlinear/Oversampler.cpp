/*
 * Raises a block's sample rate by powers of two and brings it back through a chain of half-band
 * filters, each of which doubles or halves the rate. Call prepare first, then for each block
 * upsample, work in place on the span it returns, and downsample. Both directions share the
 * oversampled buffer and the block size that upsample stores, so the calls must stay paired.
 * Filter histories carry over between blocks until reset or prepare clears them.
 */
#include "nq/ampstages/nonlinear/Oversampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::dsp::nonlinear
{
namespace
{
// Sums the squares of (x/2)^k / k!, building each term from the last so that no factorial is
// computed. It stops once a term no longer matters; x = 0 gives 1.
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

// Kaiser's fit of window shape to stopband attenuation: 80 dB gives 0.1102 x 71.3, about 7.86.
// Below 21 dB the power would have a negative base and return NaN, which prepare rules out.
double Oversampler::kaiserBeta (double attenuationDb) noexcept
{
    if (attenuationDb > 50.0)
        return 0.1102 * (attenuationDb - 8.7);
    return 0.5842 * std::pow (attenuationDb - 21.0, 0.4) + 0.07886 * (attenuationDb - 21.0);
}

void Oversampler::HalfBandStage::design (double transitionWidth, double attenuationDb)
{
    const double beta = kaiserBeta (attenuationDb);
    // Kaiser's length estimate, divided by 4 and rounded up. At 80 dB a width of 0.1 gives 12.5,
    // so 13, and a width of 0.25 gives 6.
    delay = static_cast<int> (
        std::ceil (((attenuationDb - 8.0) / (2.285 * 2.0 * std::numbers::pi * transitionWidth)) / 4.0));
    delay = std::max (delay, 1);

    const int n = 4 * delay;
    coefficients.assign (static_cast<std::size_t> (2 * delay), 0.0f);
    const double i0Beta = besselI0 (beta);
    // Apart from the centre tap of 0.5, the even taps of a half-band filter are zero, so only the
    // odd ones are stored. An odd j also keeps x away from 0, where the division would fail.
    for (int j = 1; j < n; j += 2)
    {
        const double u = 2.0 * j / n - 1.0;
        const double w = besselI0 (beta * std::sqrt (std::max (1.0 - u * u, 0.0))) / i0Beta;
        const double o = j - 2 * delay;
        const double x = std::numbers::pi * o / 2.0;
        coefficients[static_cast<std::size_t> ((j - 1) / 2)] = static_cast<float> (0.5 * std::sin (x) / x * w);
    }

    // Each history is stored twice in a row, so a filter can read its whole window without
    // wrapping.
    upHistory.assign (static_cast<std::size_t> (2 * 2 * delay), 0.0f);
    downHistory.assign (static_cast<std::size_t> (2 * (4 * delay + 1)), 0.0f);
    reset();
}

void Oversampler::HalfBandStage::reset() noexcept
{
    std::fill (upHistory.begin(), upHistory.end(), 0.0f);
    std::fill (downHistory.begin(), downHistory.end(), 0.0f);
    upPosition = 0;
    downPosition = 0;
}

void Oversampler::HalfBandStage::upsample (float input, float& first, float& second) noexcept
{
    const int size = 2 * delay;
    upHistory[static_cast<std::size_t> (upPosition)] = input;
    upHistory[static_cast<std::size_t> (upPosition + size)] = input;

    // The newest sample sits at upPosition + size; x[n - k] is at upPosition + size - k.
    const float* newest = upHistory.data() + upPosition + size;
    // This output meets only the centre tap, so it is the input from delay samples ago, unchanged.
    first = *(newest - delay);

    float sum = 0.0f;
    for (int k = 0; k < size; ++k)
        sum += coefficients[static_cast<std::size_t> (k)] * *(newest - k);
    // Doubling makes up for the level lost by the zeros implied between input samples.
    second = 2.0f * sum;

    upPosition = (upPosition + 1) % size;
}

float Oversampler::HalfBandStage::downsample (float firstSample, float secondSample) noexcept
{
    const int size = 4 * delay + 1;
    auto write = [&] (float value)
    {
        downHistory[static_cast<std::size_t> (downPosition)] = value;
        downHistory[static_cast<std::size_t> (downPosition + size)] = value;
        downPosition = (downPosition + 1) % size;
    };

    // Read u[2m] from the upper copy, so its 4 D predecessors lie contiguously below it.
    const float* first = downHistory.data() + downPosition + size;
    // The pointer had to be taken before this call, because write moves downPosition on.
    write (firstSample);

    float sum = 0.5f * *(first - 2 * delay);
    for (int j = 0; j < 2 * delay; ++j)
        sum += coefficients[static_cast<std::size_t> (j)] * *(first - 1 - 2 * j);

    // The second sample of the pair only enters later outputs.
    write (secondSample);
    return sum;
}

void Oversampler::prepare (int newFactor, unsigned maximumBlockSize, double attenuationDb)
{
    factor = std::max (newFactor, 1);
    attenuationDb = std::max (attenuationDb, 21.0);

    int stages = 0;
    // A factor of 8 gives three stages; a factor of 1 gives none, and blocks pass through
    // unchanged.
    for (int f = factor; f >= 2; f /= 2)
        ++stages;

    upStages.assign (static_cast<std::size_t> (stages), {});
    downStages.assign (static_cast<std::size_t> (stages), {});
    for (std::size_t i = 0; i < upStages.size(); ++i)
    {
        // The first stage works right beside the audio band and needs a steep filter. Later ones
        // have more room, so a wider transition saves work: 12 stored taps instead of 26 at 80 dB.
        const double width = i == 0 ? 0.1 : 0.25;
        upStages[i].design (width, attenuationDb);
        downStages[i].design (width, attenuationDb);
    }

    maximumBlock = std::max (maximumBlockSize, 1u);
    const auto size = maximumBlock * (static_cast<std::size_t> (1) << stages);
    oversampled.assign (size, 0.0f);
    scratch.assign (size, 0.0f);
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

// Input beyond the prepared maximum is left out. The span points into the member buffer, so the
// next call overwrites it.
std::span<float> Oversampler::upsample (std::span<const float> input) noexcept
{
    blockSize = std::min (input.size(), maximumBlock);
    std::copy_n (input.begin(), blockSize, oversampled.begin());

    std::size_t count = blockSize;
    for (auto& stage : upStages)
    {
        // Writing pairs straight into oversampled would overwrite inputs not yet read, hence the
        // scratch buffer.
        for (std::size_t j = 0; j < count; ++j)
            stage.upsample (oversampled[j], scratch[2 * j], scratch[2 * j + 1]);
        count *= 2;
        std::copy_n (scratch.begin(), count, oversampled.begin());
    }
    return { oversampled.data(), count };
}

void Oversampler::downsample (std::span<float> output) noexcept
{
    std::size_t count = blockSize << upStages.size();
    // Goes backwards so that the highest rate is undone first, each stage matching the width used
    // on the way up.
    for (auto stage = downStages.rbegin(); stage != downStages.rend(); ++stage)
    {
        count /= 2;
        for (std::size_t j = 0; j < count; ++j)
            scratch[j] = stage->downsample (oversampled[2 * j], oversampled[2 * j + 1]);
        std::copy_n (scratch.begin(), count, oversampled.begin());
    }
    std::copy_n (oversampled.begin(), std::min (blockSize, output.size()), output.begin());
}

int Oversampler::getLatencySamples() const noexcept
{
    int latency = 0;
    for (std::size_t i = 0; i < upStages.size(); ++i)
    {
        const int scale = 1 << i;
        // Up and down together delay by twice the stage's own delay at its input rate, rounded up
        // to base-rate samples. Delays of 13 and 6 at 4x give 26 + 12 / 2 = 32.
        latency += (scale + 2 * upStages[i].getDelayLowRate() - 1) / scale;
    }
    return latency;
}
} // namespace nq::dsp::nonlinear
