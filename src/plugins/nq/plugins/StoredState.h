#pragma once

#include "nq/core/Error.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace nq::plugins
{
/** The largest plug-in state or preset text accepted; far above what any of ours writes. */
constexpr int maxStoredStateSize = 16 * 1024 * 1024;

/** Parses the XML of a stored state or preset through the guarded reader (nq/files/GuardedParse.h).
    Refused, with the reason, when the text is too large, not well-formed or nested deeper than
    anything we write: the depth is counted before the framework's parser, which recurses per
    element, ever sees the text. The element is never null. */
core::Result<std::unique_ptr<juce::XmlElement>> parseStoredXml (const juce::String& text);

/** The XML of a state written with copyXmlToBinary, checked the same way; refused as damaged for
    anything else (a damaged or foreign block of data). */
core::Result<std::unique_ptr<juce::XmlElement>> readStateXml (const void* data, int sizeInBytes);

/** True when a stored parameter tree belongs to this parameter set: it names at least
    one of its parameters. Every product writes the same root, so the ids tell them
    apart; a set without parameters cannot tell and takes any tree. */
bool isStateOf (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& tree);

/** A copy of a stored parameter tree in which every value of a known parameter that is not a
    finite number ("nan", "inf", 1e999) is that parameter's default: applied, such a state gives a
    state that applies to itself. Values that are numbers are left to the parameters' own ranges. */
juce::ValueTree withFiniteValues (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& tree);
} // namespace nq::plugins
