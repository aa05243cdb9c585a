#pragma once

#include "nq/plugins/ParameterTable.h"

#include <memory>

namespace nq::plugins
{

/**
    A float parameter of a built-in effect: id at version 1, the caller's (already translated) name, a range from
    start, end, interval and skew, a plain default and a unit label. Its texts are the framework's defaults, so the
    value shows with as many decimals as the interval has.
*/
std::unique_ptr<juce::RangedAudioParameter> floatParameter (const juce::String& id, const juce::String& name,
                                                            float start, float end, float interval, float skew,
                                                            float defaultValue, const char* label);

/** A whole-number percentage from 0 to maximum, labelled "%". */
std::unique_ptr<juce::RangedAudioParameter> percentParameter (const juce::String& id, const juce::String& name,
                                                              float defaultValue, float maximum);

/**
    The detector high-pass of the side-chain effects: 10 to 500 Hz, interval 1, skew 0.4, default 10; below 20 Hz
    the detector is unfiltered, so the text reads the translated "Off" there and "<n> Hz" otherwise. The stereo
    enhancer's bass-mono frequency is the same control with skew 0.5.
*/
std::unique_ptr<juce::RangedAudioParameter> detectorHighPassParameter (const juce::String& id, const juce::String& name,
                                                                       float skew = 0.4f);

/** A switch parameter at version 1 with the framework's texts. */
std::unique_ptr<juce::RangedAudioParameter> switchParameter (const juce::String& id, const juce::String& name,
                                                             bool defaultValue);

/** A choice parameter at version 1; the caller decides which choice texts are translated. */
std::unique_ptr<juce::RangedAudioParameter> choiceParameter (const juce::String& id, const juce::String& name,
                                                             const juce::StringArray& choices, int defaultIndex);

/** A whole-number parameter at version 1 with an optional unit label. */
std::unique_ptr<juce::RangedAudioParameter> integerParameter (const juce::String& id, const juce::String& name,
                                                              int minimum, int maximum, int defaultValue,
                                                              const juce::String& label = {});

} // namespace nq::plugins
