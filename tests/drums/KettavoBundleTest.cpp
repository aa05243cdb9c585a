/*
 * Loads the built VST3 bundle through a plugin host, plays a groove at three sample rates and then
 * moves the state of one instance into another. A temporary home is set up before the host exists.
 * Each rate gets its own instance, and the state check uses two more, compared parameter by
 * parameter.
 */
#include "nq/test/TemporaryHome.h"
#include "nq/test/Vst3Host.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** Plays a groove of kick, snare, hi-hat and crash for the number of blocks and returns the peak. */
float playGroove (juce::AudioPluginInstance& plugin, int blockSize, int blocks)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    for (int block = 0; block < blocks; ++block)
    {
        midi.clear();
        if (block % 8 == 0)
        {
            // Blocks 0, 16, 32 and 48 of 64 get the kick, blocks 8, 24, 40 and 56 the snare, and
            // the hi-hat joins both. The offset of 3 puts the notes inside the block, not on its
            // edge.
            midi.addEvent (juce::MidiMessage::noteOn (10, block % 16 == 0 ? 36 : 38, 0.9f), 3);
            midi.addEvent (juce::MidiMessage::noteOn (10, 42, 0.6f), 3);
        }
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (10, 49, 1.0f), blockSize / 2);
        // The same buffer is reused, so the last block's output is cleared before the plugin gets
        // it again.
        buffer.clear();
        plugin.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                const float x = buffer.getSample (c, i);
                EXPECT_TRUE (std::isfinite (x));
                peak = std::max (peak, std::abs (x));
            }
    }
    return peak;
}

TEST (KettavoBundle, PlaysAGrooveAtEveryRateAndRestoresItsState)
{
    nq::test::useTemporaryHome();
    nq::test::Vst3Host host;
    const auto description = host.describe (nq::test::vst3BundleInBuildTree ("Kettavo"));
    ASSERT_TRUE (description.has_value()) << description.error().message;
    EXPECT_TRUE (description->isInstrument);

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto plugin = host.instantiate (*description, rate, 256);
        ASSERT_TRUE (plugin.has_value()) << plugin.error().message;
        EXPECT_EQ ((*plugin)->getTailLengthSeconds(), 8.0);
        const float peak = playGroove (**plugin, 256, 64);
        EXPECT_GT (peak, 0.01f) << rate;
        EXPECT_LT (peak, 8.0f) << rate;
    }

    auto first = host.instantiate (*description, 48000.0, 256);
    ASSERT_TRUE (first.has_value());
    auto& parameters = (*first)->getParameters();
    // This change should set the saved state apart from a fresh instance, so that a restore
    // without effect shows up below.
    parameters[2]->setValueNotifyingHost (0.8f); // kick tuning
    const auto state = nq::test::Vst3Host::saveState (**first);
    auto second = host.instantiate (*description, 48000.0, 256);
    ASSERT_TRUE (second.has_value());
    nq::test::Vst3Host::restoreState (**second, state);
    // The sizes must match before the loop indexes both lists.
    ASSERT_EQ ((*second)->getParameters().size(), parameters.size());
    for (int i = 0; i < parameters.size(); ++i)
        EXPECT_FLOAT_EQ ((*second)->getParameters()[i]->getValue(), parameters[i]->getValue()) << i;
}
} // namespace
