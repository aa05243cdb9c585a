/*
 * Turns the sync, time and note parameters into a delay in seconds and keeps the last block's
 * result in one atomic for readers on other threads.
 */
#include "nq/plugins/effects/delay/EchoTime.h"

#include "nq/plugins/effects/delay/DelayProcessor.h"
#include "nq/plugins/effects/HostTempo.h"

namespace nq::plugins
{

EchoTime::EchoTime (const InternalPlugin& plugin)
    : sync (plugin.parameter ("sync")), time (plugin.parameter ("time")), note (plugin.parameter ("note"))
{
    jassert (sync != nullptr && time != nullptr && note != nullptr);
}

float EchoTime::computeDelaySeconds (double bpm) const noexcept
{
    // Quarters times 60 / bpm: 0.75 quarters at 120 BPM last 0.375 s. The tempo must not be zero.
    if (sync->load() > 0.5f)
        return static_cast<float> (DelayProcessor::noteLengthInQuarters (static_cast<int> (note->load())) * 60.0 / bpm);

    return time->load() * 0.001f;
}

float EchoTime::getDelaySeconds() const noexcept
{
    // Loaded once, so the test and the result use the same value.
    const auto last = lastDelaySeconds.load();
    return last > 0.0f ? last : computeDelaySeconds (120.0);
}

float EchoTime::startBlock (juce::AudioProcessor& processor)
{
    const auto seconds = computeDelaySeconds (hostTempoOr120 (processor));
    lastDelaySeconds.exchange (seconds);
    return seconds;
}

} // namespace nq::plugins
