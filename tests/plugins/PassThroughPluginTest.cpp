/*
 * Feeds PassThroughPlugin constant signals and reads back what processBlock leaves: an effect
 * passes its first two channels through and clears the others, while an instrument clears its
 * whole output.
 */
#include "nq/plugins/PassThroughPlugin.h"

#include <gtest/gtest.h>

using nq::plugins::InternalPlugin;
using nq::plugins::PassThroughPlugin;

TEST (PassThroughPlugin, EffectKeepsItsInputAndClearsTheRest)
{
    InternalPlugin::Info info { "NQ Compressor", "Dynamik", 0x4E510003, false, true, 1, false };
    PassThroughPlugin effect (info);
    effect.prepareToPlay (48000.0, 16);

    juce::AudioBuffer<float> buffer (4, 16);
    // The channels get 0.25, 0.5, 0.75 and 1.0, so a swapped or copied channel would show, and the
    // two beyond the stereo pair have to drop from a non-zero level to 0.
    for (int c = 0; c < 4; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.25f * static_cast<float> (c + 1), 16);

    juce::MidiBuffer midi;
    effect.processBlock (buffer, midi);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 5), 0.25f);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 5), 0.5f);
    EXPECT_FLOAT_EQ (buffer.getMagnitude (2, 0, 16), 0.0f);
    EXPECT_FLOAT_EQ (buffer.getMagnitude (3, 0, 16), 0.0f);
}

TEST (PassThroughPlugin, InstrumentIsSilent)
{
    InternalPlugin::Info info { "NQ Synth", "Instrument", 0x4E510101, true, false, 1, false };
    PassThroughPlugin synth (info);
    juce::AudioBuffer<float> buffer (2, 16);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 1.0f, 16);
    juce::MidiBuffer midi;
    synth.processBlock (buffer, midi);
    EXPECT_FLOAT_EQ (buffer.getMagnitude (0, 16), 0.0f);
}
