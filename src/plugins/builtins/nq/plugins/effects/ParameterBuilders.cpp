/*
 * Turns short argument lists into ParameterSpec descriptions and has ParameterTable::makeParameter
 * build the parameter from them. The id goes in twice, to the spec and to the table, and each
 * builder passes the same one to both. percentParameter goes through floatParameter; the others
 * describe their own kind of spec.
 */
#include "nq/plugins/effects/ParameterBuilders.h"

namespace nq::plugins
{

// Each builder describes its parameter once and lets the table make it, so a built-in's parameters are made the
// same way as every product's.

std::unique_ptr<juce::RangedAudioParameter> floatParameter (const juce::String& id, const juce::String& name,
                                                            float start, float end, float interval, float skew,
                                                            float defaultValue, const char* label)
{
    return ParameterTable::makeParameter (
        id, ParameterSpec::number (id, name, { start, end, interval, skew }, defaultValue, label));
}

std::unique_ptr<juce::RangedAudioParameter> percentParameter (const juce::String& id, const juce::String& name,
                                                              float defaultValue, float maximum)
{
    // Interval 1 gives whole steps and skew 1 an even spread, so with a maximum of 100 the middle
    // of the control is 50.
    return floatParameter (id, name, 0.0f, maximum, 1.0f, 1.0f, defaultValue, "%");
}

std::unique_ptr<juce::RangedAudioParameter> detectorHighPassParameter (const juce::String& id, const juce::String& name,
                                                                       float skew)
{
    // Below 20 the number would suggest a filter that is not running: 19 reads "Off", 20 reads "20
    // Hz". The word is translated on each call, and the unnamed length limit is ignored.
    auto text = [] (float value, int)
    {
        if (value < 20.0f)
            return juce::translate ("Off");
        return juce::String (juce::roundToInt (value)) + " Hz";
    };
    // No unit is given, since the text already ends in "Hz". The default of 10 lies in the "Off"
    // range.
    return ParameterTable::makeParameter (
        id, ParameterSpec::number (id, name, { 10.0f, 500.0f, 1.0f, skew }, 10.0f).withText (text));
}

std::unique_ptr<juce::RangedAudioParameter> switchParameter (const juce::String& id, const juce::String& name,
                                                             bool defaultValue)
{
    return ParameterTable::makeParameter (id, ParameterSpec::toggle (id, name, defaultValue));
}

std::unique_ptr<juce::RangedAudioParameter> choiceParameter (const juce::String& id, const juce::String& name,
                                                             const juce::StringArray& choices, int defaultIndex)
{
    // defaultIndex counts from zero into choices, so reordering the choices changes what it
    // selects.
    return ParameterTable::makeParameter (id, ParameterSpec::choice (id, name, choices, defaultIndex));
}

std::unique_ptr<juce::RangedAudioParameter> integerParameter (const juce::String& id, const juce::String& name,
                                                              int minimum, int maximum, int defaultValue,
                                                              const juce::String& label)
{
    auto spec = ParameterSpec::integer (id, name, minimum, maximum, defaultValue);
    // ParameterSpec::integer is not given the label, so it is set before the parameter is made.
    spec.unit = label;
    return ParameterTable::makeParameter (id, spec);
}

} // namespace nq::plugins
