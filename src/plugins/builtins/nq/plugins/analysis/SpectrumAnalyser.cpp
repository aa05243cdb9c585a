/*
 * Hands audio from the audio thread to the message thread and keeps a decaying spectrum of it.
 * push mixes a block to mono into the FIFO; update drains that into collected and, once a full
 * frame is there, windows and transforms it into magnitudesDb. The FIFO and the atomic rate are
 * what the threads share; the other buffers belong to update, which is why prepare may not overlap
 * it.
 */
#include "nq/plugins/analysis/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>

namespace nq::plugins::analysis
{

SpectrumAnalyser::SpectrumAnalyser()
{
    collected.reserve (fifoSize);
    magnitudesDb.fill (floorDb);
}

void SpectrumAnalyser::prepare (double newSampleRate)
{
    sampleRate.store (newSampleRate);
    fifo.reset();
    collected.clear();
    magnitudesDb.fill (floorDb);
}

void SpectrumAnalyser::push (const juce::AudioBuffer<float>& block) noexcept
{
    const auto numChannels = block.getNumChannels();
    const auto numSamples = block.getNumSamples();

    // Without channels the scale below would divide by zero.
    if (numChannels == 0 || numSamples == 0)
        return;

    const auto scale = 1.0f / (float)numChannels;
    const auto writer = fifo.write (numSamples);
    auto source = 0;

    const auto fill = [&] (int start, int count)
    {
        for (int i = 0; i < count; ++i, ++source)
        {
            auto sum = 0.0f;
            for (int ch = 0; ch < numChannels; ++ch)
                sum += block.getSample (ch, source);
            fifoBuffer[(size_t)(start + i)] = sum * scale;
        }
    };

    // A grant that wraps round the ring's end comes in two parts; source runs on across both, so
    // the second continues where the first stopped.
    fill (writer.startIndex1, writer.blockSize1);
    fill (writer.startIndex2, writer.blockSize2);
    // the writer publishes what it granted when it goes out of scope
}

bool SpectrumAnalyser::update()
{
    if (fifo.getNumReady() > 0)
    {
        const auto reader = fifo.read (fifo.getNumReady());
        collected.insert (collected.end(), fifoBuffer.begin() + reader.startIndex1,
                          fifoBuffer.begin() + reader.startIndex1 + reader.blockSize1);
        collected.insert (collected.end(), fifoBuffer.begin() + reader.startIndex2,
                          fifoBuffer.begin() + reader.startIndex2 + reader.blockSize2);
    }

    // Too few samples stay in collected, and the next update adds to them.
    if ((int)collected.size() < frameSize)
        return false;

    // Frames never overlap: older samples than the newest frame are dropped unanalysed.
    std::fill (frame.begin(), frame.end(), 0.0f);
    std::copy (collected.end() - frameSize, collected.end(), frame.begin());
    collected.clear();

    window.multiplyWithWindowingTable (frame.data(), (size_t)frameSize);
    fft.performFrequencyOnlyForwardTransform (frame.data(), true);

    for (size_t k = 0; k < (size_t)numBins; ++k)
    {
        // The normalised Hann window sums to 2048, so a full-scale sine centred on a bin reaches
        // 1024 and reads 0 dB.
        const auto m = frame[k] * (1.0f / 1024.0f);
        auto fresh = m > 0.0f ? 20.0f * std::log10 (m) : floorDb;

        if (!(fresh > floorDb))
            fresh = floorDb;

        // Rises show at once, falls are limited: a bin at -10 dB with a fresh -60 goes to -12. As
        // fresh is at least the floor, so is the result.
        magnitudesDb[k] = std::max (magnitudesDb[k] - fallDbPerFrame, fresh);
    }

    return true;
}

float SpectrumAnalyser::getFrequencyForBin (int bin) const noexcept
{
    return (float)bin * (float)sampleRate.load() * (1.0f / (float)frameSize);
}

} // namespace nq::plugins::analysis
