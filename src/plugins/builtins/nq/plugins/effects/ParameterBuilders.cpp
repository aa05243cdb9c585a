#include "nq/plugins/effects/ParameterBuilders.h"

namespace nq::plugins
{

std::unique_ptr<juce::AudioParameterFloat> floatParameter (const juce::String& id, const juce::String& name,
                                                           float start, float end, float interval, float skew,
                                                           float defaultValue, const char* label)
{
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 1 }, name, juce::NormalisableRange<float> (start, end, interval, skew), defaultValue,
        juce::AudioParameterFloatAttributes().withLabel (label));
}

std::unique_ptr<juce::AudioParameterFloat> percentParameter (const juce::String& id, const juce::String& name,
                                                             float defaultValue, float maximum)
{
    return floatParameter (id, name, 0.0f, maximum, 1.0f, 1.0f, defaultValue, "%");
}

std::unique_ptr<juce::AudioParameterFloat> detectorHighPassParameter (const juce::String& id, const juce::String& name,
                                                                      float skew)
{
    auto text = [] (float value, int)
    {
        if (value < 20.0f)
            return juce::translate ("Off");
        return juce::String (juce::roundToInt (value)) + " Hz";
    };

    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 1 }, name, juce::NormalisableRange<float> (10.0f, 500.0f, 1.0f, skew), 10.0f,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction (text));
}

std::unique_ptr<juce::AudioParameterBool> switchParameter (const juce::String& id, const juce::String& name,
                                                           bool defaultValue)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, defaultValue);
}

std::unique_ptr<juce::AudioParameterChoice> choiceParameter (const juce::String& id, const juce::String& name,
                                                             const juce::StringArray& choices, int defaultIndex)
{
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, choices, defaultIndex);
}

} // namespace nq::plugins
