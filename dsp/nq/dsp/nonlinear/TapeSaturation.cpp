/*
 * Bends a stereo block with a memoryless tanh curve at the raised rate, then filters the result at
 * the base rate and blends it with a delayed copy of the input. process() cuts the block into
 * chunks that fit the prepared buffers, and processChunk() saves the dry signal before the
 * oversampler writes its result over the samples. Settings apply to both channels alike, while
 * rings, filter memories and oversamplers are held per channel. prepare() has to run before
 * process().
 */
#include "nq/dsp/nonlinear/TapeSaturation.h"
#include "nq/dsp/core/Preconditions.h"

#include "nq/dsp/filters/BiquadDesign.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::nonlinear
{
void TapeSaturation::prepare (double newSampleRate, std::size_t maxBlockSize)
{
    sampleRate = newSampleRate;
    maxBlock = std::max<std::size_t> (maxBlockSize, 1);
    for (auto& c : channels)
    {
        c.oversampler.prepare (4, maxBlock);
        // The length comes from the oversampler's latency, so the oversampler has to be prepared
        // first.
        c.dryRing.assign (c.oversampler.getLatencySamples() + 1, 0.0f);
        c.dryPosition = 0;
        c.tone.sampleRate = sampleRate;
        c.tone.mode = filters::OnePole::lowPass;
        c.tone.setCutoff (std::min (0.49 * sampleRate, 20000.0));
        c.tone.reset();
        c.dcBlocker.sampleRate = sampleRate;
        c.dcBlocker.mode = filters::OnePole::highPass;
        c.dcBlocker.setCutoff (10.0);
        c.dcBlocker.reset();
        c.scratch.assign (maxBlock, 0.0f);
    }
    // A new sample rate changes the coefficients even at an unchanged gain, so this bypasses the
    // equality test in setBumpDb().
    updateBump();
    reset();
}

void TapeSaturation::reset() noexcept
{
    for (auto& c : channels)
    {
        c.oversampler.reset();
        std::fill (c.dryRing.begin(), c.dryRing.end(), 0.0f);
        c.dryPosition = 0;
        c.bump.reset();
        c.tone.reset();
        c.dcBlocker.reset();
    }
}

void TapeSaturation::setDriveDb (float dB) noexcept
{
    drive = std::pow (10.0f, dB / 20.0f);
    compensation = std::pow (10.0f, -0.5f * dB / 20.0f);
}

void TapeSaturation::setBias (float bias) noexcept { offset = bias < 0.0f ? 0.0f : bias > 1.0f ? 0.5f : 0.5f * bias; }

void TapeSaturation::setBumpDb (float dB) noexcept
{
    if (dB == bumpDb)
        return;
    bumpDb = dB;
    updateBump();
}

void TapeSaturation::updateBump() noexcept
{
    // Q 0.9 gives alpha = sin(w0) / 1.8.
    const auto c = filters::toFloat (filters::designBiquad (filters::FilterType::peak, sampleRate, 80.0, 0.9, bumpDb));
    for (auto& ch : channels)
        ch.bump.setCoefficients (c);
}

void TapeSaturation::setToneHz (float hz) noexcept
{
    for (auto& c : channels)
        c.tone.setCutoff (hz);
}

void TapeSaturation::setOutputDb (float dB) noexcept { output = std::pow (10.0f, dB / 20.0f); }

void TapeSaturation::setMix (float newMix) noexcept { mix = std::clamp (newMix, 0.0f, 1.0f); }

float TapeSaturation::shape (float x) const noexcept
{
    // Subtracting t maps silence to 0, and 1 - t * t is the slope of tanh at the offset, so the
    // small-signal gain is drive * compensation whatever the bias. With offset 0.5, t is 0.462 and
    // the slope 0.786, so at compensation 1 the output lies between about -1.86 and 0.68.
    const float t = std::tanh (offset);
    return (std::tanh (drive * x + offset) - t) / (1.0f - t * t) * compensation;
}

std::size_t TapeSaturation::getLatencySamples() const noexcept { return channels[0].oversampler.getLatencySamples(); }

void TapeSaturation::processChunk (Channel& c, std::span<float> samples) noexcept
{
    const std::size_t n = samples.size();
    const std::size_t ringLength = c.dryRing.size();
    for (std::size_t j = 0; j < n; ++j)
    {
        // With a latency of 41 the ring has 42 slots: writing slot 0 and reading slot 1 gives the
        // sample stored 41 steps earlier.
        c.dryRing[c.dryPosition] = samples[j];
        // The ring holds latency + 1 samples: the oldest sits just after the newest.
        c.scratch[j] = c.dryRing[c.dryPosition + 1 == ringLength ? 0 : c.dryPosition + 1];
        c.dryPosition = c.dryPosition + 1 == ringLength ? 0 : c.dryPosition + 1;
    }
    auto oversampled = c.oversampler.upsample (samples);
    // shape() with its constant part worked out once per chunk.
    const float t = std::tanh (offset);
    const float slope = 1.0f - t * t;
    for (auto& y : oversampled)
        y = (std::tanh (drive * y + offset) - t) / slope * compensation;
    c.oversampler.downsample (samples);
    for (std::size_t j = 0; j < n; ++j)
    {
        // A biased curve adds a constant part to a symmetric wave, which the DC blocker takes out
        // before the other two filters.
        const float wet = c.tone.processSample (c.bump.processSample (c.dcBlocker.processSample (samples[j])));
        samples[j] = ((1.0f - mix) * c.scratch[j] + mix * wet) * output;
    }
}

void TapeSaturation::process (std::span<float> left, std::span<float> right) noexcept
{
    const std::size_t n = left.size();
    NQ_DSP_EXPECTS (right.size() >= n);
    NQ_DSP_EXPECTS (maxBlock != 0); // prepared
    // A step of 0 would keep the loop below from ending.
    if (maxBlock == 0)
        return;
    for (std::size_t start = 0; start < n; start += maxBlock)
    {
        const std::size_t count = std::min (maxBlock, n - start);
        processChunk (channels[0], left.subspan (start, count));
        processChunk (channels[1], right.subspan (start, count));
    }
}
} // namespace nq::dsp::nonlinear
