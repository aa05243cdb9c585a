#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace nq::ampsim
{
/** The cabinet seen from above: the cabinet and its two microphones, dragged by axis and distance. */
std::unique_ptr<juce::Component> makeStage (juce::AudioProcessorValueTreeState& tree, const juce::String& moduleId);

/** "Mic 1: name.wav", or "Mic 1: recipe" without a file; translated. */
juce::String impulseResponseStatus (int mic, const juce::String& fileName);
} // namespace nq::ampsim
