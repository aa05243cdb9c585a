/*
 * Compresses a stereo pair from one common key level, then blends it with a delayed dry copy.
 * processChunk first works out the gain sample by sample, storing the dry signal as it goes, and
 * then sends the whole chunk through the oversampled tube stage. process cuts longer blocks into
 * chunks that fit the buffers sized by prepare, which must therefore run first.
 */
#include "nq/dsp/dynamics/TubeCompressor.h"
#include "nq/dsp/core/Preconditions.h"

#include "nq/dsp/core/Decibels.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::dynamics
{
void TubeCompressor::prepare (double newSampleRate, std::size_t maxBlockSize)
{
    sampleRate = newSampleRate;
    maxBlock = std::max<std::size_t> (maxBlockSize, 1);
    computer.setKneeDb (12.0f);
    // Time constant of 8 ms: at 48000 Hz that is 384 samples and a coefficient of about 0.9974.
    rmsCoefficient = static_cast<float> (std::exp (-1.0 / (0.008 * sampleRate)));
    fast.prepare (sampleRate);
    slow.setAttackMs (250.0);
    slow.prepare (sampleRate);
    for (auto& c : channels)
    {
        c.oversampler.prepare (2, maxBlock);
        c.tube.prepare (2.0 * sampleRate);
        // One slot more than the oversampler's latency, so the slot after the newest sample holds
        // the one that is exactly that latency old.
        c.dryRing.assign (c.oversampler.getLatencySamples() + 1, 0.0f);
        c.dryPosition = 0;
        c.scratch.assign (maxBlock, 0.0f);
    }
    detector.prepare (sampleRate);
    reset();
}

void TubeCompressor::reset() noexcept
{
    for (auto& c : channels)
    {
        c.oversampler.reset();
        c.tube.reset();
        std::fill (c.dryRing.begin(), c.dryRing.end(), 0.0f);
        c.dryPosition = 0;
    }
    detector.reset();
    fast.reset();
    slow.reset();
    meanSquare = 0.0f;
    currentReductionDb = 0.0f;
}

void TubeCompressor::setReleaseMs (double ms) noexcept
{
    fast.setReleaseMs (ms);
    slow.setReleaseMs (5.0 * ms);
}

void TubeCompressor::setDriveDb (float dB) noexcept
{
    // Kept as a linear factor too, because the mix divides the wet signal by it to offset the
    // level the drive adds.
    drive = decibelsToGain (dB);
    for (auto& c : channels)
        c.tube.setDriveDb (dB);
}

void TubeCompressor::setCharacter (float character) noexcept
{
    for (auto& c : channels)
        c.tube.setBias (character);
}

void TubeCompressor::setOutputDb (float dB) noexcept { output = decibelsToGain (dB); }

void TubeCompressor::setMix (float newMix) noexcept { mix = std::clamp (newMix, 0.0f, 1.0f); }

std::size_t TubeCompressor::getLatencySamples() const noexcept { return channels[0].oversampler.getLatencySamples(); }

void TubeCompressor::processChunk (std::span<float> left, std::span<float> right, std::span<const float> keyLeft,
                                   std::span<const float> keyRight) noexcept
{
    const std::size_t n = left.size();
    const bool filtered = detector.isOn();
    const std::array<std::span<float>, 2> audio { left, right };
    const std::size_t ringLength = channels[0].dryRing.size();

    for (std::size_t j = 0; j < n; ++j)
    {
        // The key is read before this sample's audio is overwritten, which is what lets the
        // two-span overload pass the audio as its own key.
        float kL = keyLeft[j], kR = keyRight[j];
        if (filtered)
            detector.processSample (kL, kR);
        // The sum of both channels' squares, not their mean.
        meanSquare = (kL * kL + kR * kR) * (1.0f - rmsCoefficient) + rmsCoefficient * meanSquare;
        // A steady 0.5 in both channels sums to a mean square of 0.5, so the level is about -3 dB,
        // 3 dB above either channel alone. The -100 dB fallback avoids the logarithm of zero.
        const float root = std::sqrt (meanSquare);
        const float level = root > 0.0f ? std::max (20.0f * std::log10 (root), -100.0f) : -100.0f;
        // Negated so that deeper compression is a larger number and the followers' attack applies
        // as the reduction grows.
        const float r = -computer.computeGainReductionDb (level);
        const float slowValue = slow.processSample (r);
        // The deeper reduction wins: fast catches short peaks, while slow builds up over sustained
        // passages and then lets go more gradually. A result of 6 dB gives a gain of about 0.5.
        const float e = std::max (slowValue, fast.processSample (r));
        const float g = e < 100.0f ? std::pow (10.0f, -0.05f * e) : 0.0f;

        for (std::size_t ch = 0; ch < 2; ++ch)
        {
            auto& c = channels[ch];
            // Must come before the gain is applied below, or the dry path would carry compressed
            // audio.
            c.dryRing[c.dryPosition] = audio[ch][j];
            // The ring holds latency + 1 samples: the oldest sits just after the newest.
            c.scratch[j] = c.dryRing[c.dryPosition + 1 == ringLength ? 0 : c.dryPosition + 1];
            c.dryPosition = c.dryPosition + 1 == ringLength ? 0 : c.dryPosition + 1;
            audio[ch][j] *= g;
        }
    }
    // Read once per chunk from the followers' final state, with the sign turned back so that
    // reduction is negative.
    currentReductionDb = -std::max (slow.getCurrentValue(), fast.getCurrentValue());

    // Without drive there is nothing to compensate, so the wet path is silent.
    const float wetGain = drive > 0.0f ? mix * output / drive : 0.0f;
    // With mix 0.25, output 1 and drive 2, the dry gain is 0.75 and the wet gain 0.125.
    const float dryGain = (1.0f - mix) * output;
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        auto& c = channels[ch];
        // The tube works in place on the double-rate span, and downsample writes the result back
        // over the compressed audio.
        auto oversampled = c.oversampler.upsample (audio[ch]);
        c.tube.process (oversampled);
        c.oversampler.downsample (audio[ch]);
        for (std::size_t j = 0; j < n; ++j)
            audio[ch][j] = c.scratch[j] * dryGain + audio[ch][j] * wetGain;
    }
}

void TubeCompressor::process (std::span<float> left, std::span<float> right, std::span<const float> keyLeft,
                              std::span<const float> keyRight) noexcept
{
    const std::size_t n = left.size();
    NQ_DSP_EXPECTS (right.size() >= n && keyLeft.size() >= n && keyRight.size() >= n);
    NQ_DSP_EXPECTS (maxBlock != 0); // prepared
    // A zero chunk size would also keep the loop below from advancing.
    if (maxBlock == 0)
        return;
    // With a prepared size of 512, a block of 1000 samples runs as 512 and then 488.
    for (std::size_t start = 0; start < n; start += maxBlock)
    {
        const std::size_t count = std::min (maxBlock, n - start);
        processChunk (left.subspan (start, count), right.subspan (start, count), keyLeft.subspan (start, count),
                      keyRight.subspan (start, count));
    }
}

void TubeCompressor::process (std::span<float> left, std::span<float> right) noexcept
{
    process (left, right, left, right);
}
} // namespace nq::dsp::dynamics
