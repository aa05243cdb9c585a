#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace nq::plugins::ui
{

/** The parameter a scene option names; null for an empty id or one the tree does not hold. */
inline juce::RangedAudioParameter* sceneParameter (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    return id.isEmpty() ? nullptr : state.getParameter (id);
}

/** A parameter's value in its own unit, as scenes read it at every paint. */
inline float plainValue (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getValue());
}

} // namespace nq::plugins::ui
