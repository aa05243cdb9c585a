#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace nq::plugins
{

/**
    The LFO rate of a tempo-synchronised effect: the free rate, or while synced one cycle per note value at the
    host's tempo (120 BPM without one). The synced rate is not limited to the free rate's range.
*/
float syncedRateHz (juce::AudioProcessor& processor, bool synced, int noteIndex, float freeRateHz);

} // namespace nq::plugins
