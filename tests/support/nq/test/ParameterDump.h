#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace nq::test
{
/** What a host sees of a processor's parameters, in index order: id, name, label, kind, the plain range and
    default, the number of steps and the default's text. Hosts store automation by index and states by id,
    so a list written by one build and compared with another shows any drift in either. */
inline juce::var describeParameters (juce::AudioProcessor& processor)
{
    juce::Array<juce::var> list;
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* parameter = parameters[i];
        auto* entry = new juce::DynamicObject();
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        entry->setProperty ("id", withId != nullptr ? withId->getParameterID() : juce::String());
        entry->setProperty ("name", parameter->getName (128));
        entry->setProperty ("label", parameter->getLabel());
        entry->setProperty ("kind", parameter->isBoolean()    ? "toggle"
                                    : parameter->isDiscrete() ? "discrete"
                                                              : "continuous");
        entry->setProperty ("steps", parameter->getNumSteps());
        entry->setProperty ("defaultNormalised", parameter->getDefaultValue());
        entry->setProperty ("defaultText", parameter->getText (parameter->getDefaultValue(), 64));
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const auto& range = ranged->getNormalisableRange();
            entry->setProperty ("start", range.start);
            entry->setProperty ("end", range.end);
            entry->setProperty ("interval", range.interval);
            entry->setProperty ("skew", range.skew);
            entry->setProperty ("default", ranged->convertFrom0to1 (parameter->getDefaultValue()));
        }
        list.add (juce::var (entry));
    }
    return list;
}

/** Each parameter's id and normalised value, in index order. */
inline juce::var parameterValues (juce::AudioProcessor& processor)
{
    juce::Array<juce::var> list;
    for (auto* parameter : processor.getParameters())
    {
        auto* entry = new juce::DynamicObject();
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        entry->setProperty ("id", withId != nullptr ? withId->getParameterID() : juce::String());
        entry->setProperty ("value", parameter->getValue());
        list.add (juce::var (entry));
    }
    return list;
}

/** A file name for a plug-in's name: letters and digits kept, everything else an underscore. */
inline juce::String fixtureNameOf (const juce::String& pluginName)
{
    juce::String out;
    for (auto c : pluginName)
        out << (juce::CharacterFunctions::isLetterOrDigit (c) ? juce::String::charToString (c) : juce::String ("_"));
    return out;
}
} // namespace nq::test
