/*
 * Loads the built VST3 bundle as a host would and plays a short pedalled phrase through it. The
 * first part checks at three rates that the sound is finite, audible and below full scale. The
 * second part changes a parameter, carries the saved state to a fresh instance and expects both to
 * give identical samples, so the state must be saved after the change and restored before
 * rendering.
 */
#include "nq/test/OfflineAudio.h"
#include "nq/test/Vst3Host.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
std::vector<nq::test::TimedMidi> phrase (double rate)
{
    // Seconds become sample positions, so the phrase lasts equally long at each rate; 0.01 s is
    // sample 441 at 44.1 kHz. The pedal goes down first, so the keys released at 0.6 s ring on
    // until it lifts at 0.7 s.
    const auto at = [rate] (double seconds) { return (int)(seconds * rate); };
    return { { at (0.0), juce::MidiMessage::controllerEvent (1, 64, 127) },
             { at (0.01), juce::MidiMessage::noteOn (1, 48, 0.7f) },
             { at (0.2), juce::MidiMessage::noteOn (1, 64, 0.5f) },
             { at (0.4), juce::MidiMessage::noteOn (1, 67, 0.9f) },
             { at (0.6), juce::MidiMessage::noteOff (1, 48) },
             { at (0.6), juce::MidiMessage::noteOff (1, 64) },
             { at (0.6), juce::MidiMessage::noteOff (1, 67) },
             { at (0.7), juce::MidiMessage::controllerEvent (1, 64, 0) } };
}

bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int s = 0; s < b.getNumSamples(); ++s)
            if (!std::isfinite (b.getSample (c, s)))
                return false;
    return true;
}
} // namespace

TEST (SostavoBundle, PlaysAPhraseAtThreeRatesAndARestoredStatePlaysItAlike)
{
    nq::test::Vst3Host host;
    auto description = host.describe (nq::test::vst3BundleInBuildTree ("Sostavo"));
    // Stops the test here, since the description is dereferenced for each instance below.
    ASSERT_TRUE (description.has_value()) << description.error().message;

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        auto instance = host.instantiate (*description, rate, 256);
        ASSERT_TRUE (instance.has_value()) << instance.error().message;
        auto& plugin = **instance;
        EXPECT_EQ (plugin.getTailLengthSeconds(), 30.0);

        // Whole blocks within one second: 172 at 44.1 kHz, which is 44032 samples. The last event
        // at 0.7 s is well inside.
        const nq::test::RenderSettings settings { rate, 256, (int)(rate * 1.0 / 256) };
        const auto output = nq::test::renderBlocks (plugin, settings, nullptr, phrase (rate));
        EXPECT_TRUE (allFinite (output));
        EXPECT_GT (nq::test::peak (output), 1e-3f);
        EXPECT_LT (nq::test::peak (output), 1.0f); // a mezzo-forte phrase stays below full scale
    }

    // A second instance given the state of a first one with a changed model plays the same phrase sample for sample.
    auto first = host.instantiate (*description, 48000.0, 256);
    ASSERT_TRUE (first.has_value()) << first.error().message;
    auto* model = (*first)->getParameters()[0];
    // Normalised, so 1 picks the last choice. The second instance starts from the defaults and can
    // learn of this through the state alone.
    model->setValueNotifyingHost (1.0f); // concert grand
    const auto state = nq::test::Vst3Host::saveState (**first);
    auto second = host.instantiate (*description, 48000.0, 256);
    ASSERT_TRUE (second.has_value()) << second.error().message;
    nq::test::Vst3Host::restoreState (**second, state);
    // The body responses of the new model are built on their own thread; rendering offline, each instance
    // has them in place before its first sample.
    for (auto* instance : { first->get(), second->get() })
    {
        // Both instances take the same steps, and offline mode is set before prepareToPlay so that
        // it is already known while preparing.
        instance->releaseResources();
        instance->setNonRealtime (true);
        instance->prepareToPlay (48000.0, 256);
    }

    // 120 blocks are 30720 samples or 0.64 s: the keys are released within this render, but the
    // pedal's lift at 0.7 s lies beyond it.
    const nq::test::RenderSettings settings { 48000.0, 256, 120 };
    const auto a = nq::test::renderBlocks (**first, settings, nullptr, phrase (48000.0));
    const auto b = nq::test::renderBlocks (**second, settings, nullptr, phrase (48000.0));
    // Two silent renders would also be equal, so the first must be heard before the comparison
    // means anything.
    ASSERT_GT (nq::test::peak (a), 1e-3f);
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < a.getNumSamples(); ++s)
            ASSERT_EQ (a.getSample (c, s), b.getSample (c, s)) << c << " " << s;
}
