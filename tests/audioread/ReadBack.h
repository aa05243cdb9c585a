#pragma once

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

namespace nq::test
{
/** The reason of a refused file, as the interface shows it. */
template <typename Opened>
juce::String reasonOf (const Opened& opened)
{
    return juce::String::fromUTF8 (opened.error().message.c_str());
}

/** Channel 0 of everything the reader holds. */
inline std::vector<float> readChannelZero (juce::AudioFormatReader& reader)
{
    juce::AudioBuffer<float> buffer ((int)reader.numChannels, (int)reader.lengthInSamples);
    EXPECT_TRUE (reader.read (&buffer, 0, buffer.getNumSamples(), 0, true, true));
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
}
} // namespace nq::test
