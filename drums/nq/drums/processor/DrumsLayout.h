#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace nq::drums
{
/** Kettavo's 727 parameters in host order: pieces, globals, mixer channels, effects strips.
    Ids never change: the saved state and the factory kits use them. */
juce::AudioProcessorValueTreeState::ParameterLayout createDrumsLayout();
} // namespace nq::drums
