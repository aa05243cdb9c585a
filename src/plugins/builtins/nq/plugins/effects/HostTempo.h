#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace nq::plugins
{

/** The host's tempo in BPM for this block; 120 without a play head, a position, a tempo, or with one at or below 0. */
inline double hostTempoOr120 (juce::AudioProcessor& processor)
{
    if (auto* playHead = processor.getPlayHead())
        if (const auto position = playHead->getPosition())
            if (const auto bpm = position->getBpm(); bpm.hasValue() && *bpm > 0.0)
                return *bpm;

    return 120.0;
}

} // namespace nq::plugins
