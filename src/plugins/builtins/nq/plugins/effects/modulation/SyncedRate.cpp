/*
 * Picks between the free rate and one derived from tempo and note length.
 */
#include "nq/plugins/effects/modulation/SyncedRate.h"

#include "nq/plugins/effects/delay/DelayProcessor.h"
#include "nq/plugins/effects/HostTempo.h"

namespace nq::plugins
{

float syncedRateHz (juce::AudioProcessor& processor, bool synced, int noteIndex, float freeRateHz)
{
    if (!synced)
        return freeRateHz;

    const auto beatsPerSecond = hostTempoOr120 (processor) / 60.0;
    // At 120 BPM, a note of half a quarter gives 4 Hz.
    return static_cast<float> (beatsPerSecond / DelayProcessor::noteLengthInQuarters (noteIndex));
}

} // namespace nq::plugins
