#pragma once

#include <juce_core/juce_core.h>

namespace nq::services
{
/** The ten stored group keys, in menu order. */
const juce::StringArray& keys();

/** The group a plug-in falls into when the user chose none: instruments, MIDI effects,
    then the first keyword list that matches a token of category and name, else "Sonstige". */
juce::String automaticGroup (bool isInstrument, const juce::String& category, const juce::String& name);
} // namespace nq::services
