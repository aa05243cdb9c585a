#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace nq::products
{
/** What a stored parameter tree holds that this version cannot take as it stands: entries for
    parameters it does not have (a newer version's), and values outside their parameter's range or
    not numbers at all (those are limited or take their default when applied). */
struct StateCheck
{
    int unknownEntries = 0;
    int valuesOutOfRange = 0;

    bool isClean() const noexcept { return unknownEntries == 0 && valuesOutOfRange == 0; }
};

StateCheck checkStoredParameters (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& tree);
} // namespace nq::products
