/*
 * Loads the built plug-in bundle through a VST3 host and judges it by the audio it renders. A test
 * describes the bundle once, creates instances from that description and renders the same short
 * phrase through them. Descriptions and instances come back as results that may hold an error, so
 * they are asserted before being dereferenced.
 */
#include "nq/test/OfflineAudio.h"
#include "nq/test/Vst3Host.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A three-note chord, a gap from 12000 to 14000, then a single higher note. The positions do not
// depend on the sample rate, and events are added in ascending order.
std::vector<nq::test::TimedMidi> phrase()
{
    std::vector<nq::test::TimedMidi> midi;
    for (int note : { 48, 55, 60 })
        midi.push_back ({ 100, juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)) });
    for (int note : { 48, 55, 60 })
        midi.push_back ({ 12000, juce::MidiMessage::noteOff (1, note) });
    midi.push_back ({ 14000, juce::MidiMessage::noteOn (1, 67, static_cast<juce::uint8> (100)) });
    midi.push_back ({ 20000, juce::MidiMessage::noteOff (1, 67) });
    return midi;
}

// Stops at the first NaN or infinity; an empty buffer counts as finite.
bool finite (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (!std::isfinite (b.getSample (c, i)))
                return false;
    return true;
}

TEST (OndrelBundle, PlaysAPhraseAtThreeRatesAndReportsItsTail)
{
    nq::test::Vst3Host host;
    const auto description = host.describe (nq::test::vst3BundleInBuildTree ("Ondrel"));
    ASSERT_TRUE (description.has_value()) << description.error().message;
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        auto instance = host.instantiate (*description, rate, 256);
        ASSERT_TRUE (instance.has_value()) << instance.error().message;
        // The expected tail is 22 seconds at all three rates, so it must not scale with the sample
        // rate.
        EXPECT_NEAR ((*instance)->getTailLengthSeconds(), 22.0, 1.0e-9);
        const auto out = nq::test::renderBlocks (**instance, { rate, 256, 100 }, nullptr, phrase());
        EXPECT_TRUE (finite (out));
        // The lower bound catches silence, the upper one a runaway level.
        EXPECT_GT (nq::test::peak (out), 0.01f);
        EXPECT_LT (nq::test::peak (out), 2.0f);
    }
}

TEST (OndrelBundle, ASecondInstanceRestoringTheStateOfAChangedSoundPlaysTheSame)
{
    nq::test::Vst3Host host;
    const auto description = host.describe (nq::test::vst3BundleInBuildTree ("Ondrel"));
    ASSERT_TRUE (description.has_value()) << description.error().message;
    auto first = host.instantiate (*description, 48000.0, 256);
    ASSERT_TRUE (first.has_value()) << first.error().message;
    // Change the sound the way a host's automation would.
    for (auto* p : (*first)->getParameters())
    {
        // Parameters are found by their exact displayed name, and the values set are normalised,
        // from 0 to 1. A parameter with another name keeps its default.
        const auto name = p->getName (100);
        if (name == "Cutoff")
            p->setValueNotifyingHost (0.3f);
        if (name == "Resonance")
            p->setValueNotifyingHost (0.8f);
        if (name == "Chorus mix")
            p->setValueNotifyingHost (0.5f);
    }
    // The state is taken before either instance renders, so both begin the phrase without having
    // played anything.
    const auto saved = nq::test::Vst3Host::saveState (**first);
    auto second = host.instantiate (*description, 48000.0, 256);
    ASSERT_TRUE (second.has_value()) << second.error().message;
    nq::test::Vst3Host::restoreState (**second, saved);
    const auto a = nq::test::renderBlocks (**first, { 48000.0, 256, 60 }, nullptr, phrase());
    const auto b = nq::test::renderBlocks (**second, { 48000.0, 256, 60 }, nullptr, phrase());
    // Without this check two silent renders would pass as equal.
    ASSERT_GT (nq::test::peak (a), 0.01f);
    // Samples must match exactly, so nothing in the sound may depend on which instance plays it.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << c << " " << i;
}
} // namespace
