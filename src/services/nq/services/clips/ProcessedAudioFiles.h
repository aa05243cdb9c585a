#pragma once

#include "nq/core/Error.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace nq::services
{
/** The project folder's "Audio" folder, created when missing. */
core::Result<juce::File> audioFolderOf (const juce::File& projectFolder);

/** A file in the folder with the given name, or the first free name with a number appended. */
juce::File freeFileFor (const juce::File& folder, const juce::String& fileName);

/** Writes the whole buffer as a 32-bit floating-point WAV file. */
core::Result<void> writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate);
} // namespace nq::services
