/*
 * Samples go from push into queue, whose read and write positions fifo keeps, and update moves
 * them one at a time into an analysis window. Each detected pitch replaces the stored one along
 * with its time, and a failed detection leaves the older reading to expire. The detector gets its
 * rate from prepare, so that must run before samples are analysed.
 */
#include "nq/ampsim/io/Tuner.h"

#include <algorithm>

namespace nq::ampsim
{
Tuner::Tuner() : queue ((size_t)fifoCapacity, 0.0f), window (windowSize, 0.0f)
{
    detector.setThreshold (0.15f);
    detector.setMinimumRms (0.002f);
}

void Tuner::prepare (double sampleRate)
{
    detector.prepare (sampleRate, windowSize, 30.0, 1200.0);
    fifo.reset();
    windowPosition = 0;
    latest.reset();
}

void Tuner::push (const float* samples, int count) noexcept
{
    if (count <= 0)
        return;
    // The free space may wrap round the end of queue, hence two runs. With 100 places free and a
    // count of 256, the first 100 samples are queued.
    const auto scope = fifo.write (std::min (count, fifo.getFreeSpace()));
    std::copy_n (samples, scope.blockSize1, queue.data() + scope.startIndex1);
    std::copy_n (samples + scope.blockSize1, scope.blockSize2, queue.data() + scope.startIndex2);
}

std::optional<dsp::analysis::Pitch> Tuner::update() { return update (juce::Time::getMillisecondCounter()); }

std::optional<dsp::analysis::Pitch> Tuner::update (std::uint32_t nowMs)
{
    {
        const auto scope = fifo.read (fifo.getNumReady());
        for (int i = 0; i < scope.blockSize1; ++i)
            analyseSample (queue[(size_t)(scope.startIndex1 + i)], nowMs);
        for (int i = 0; i < scope.blockSize2; ++i)
            analyseSample (queue[(size_t)(scope.startIndex2 + i)], nowMs);
    } // the scope marks the samples as read here

    // Unsigned subtraction gives the right age across the counter's wrap: 104 minus 4294967200 is
    // 200 ms.
    if (latest.has_value() && static_cast<std::uint32_t> (nowMs - latestMs) > holdMs)
        latest.reset();
    return latest;
}

void Tuner::analyseSample (float sample, std::uint32_t nowMs) noexcept
{
    // A full window waits for one more sample: the first detection runs on sample 4097, the next
    // on 6145.
    if (windowPosition == windowSize)
    {
        if (const auto pitch = detector.detect (window))
        {
            latest = pitch;
            latestMs = nowMs;
        }
        constexpr auto half = windowSize / 2;
        std::copy (window.begin() + half, window.end(), window.begin());
        windowPosition = half;
    }
    window[windowPosition++] = sample;
}
} // namespace nq::ampsim
