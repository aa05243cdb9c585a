// Each product loaded as a VST3 plug-in renders the same samples on every offline run, as two exports
// of one project must.
#include "nq/test/OfflineAudio.h"
#include "nq/test/Vst3Host.h"

#include <gtest/gtest.h>

#include <cmath>

namespace offlinerepeattest
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int blocks = 750; // 4 s

struct Product
{
    const char* name;
    bool instrument;
    std::vector<int> notes; // played one after the other, then held
};

const Product products[] = {
    { "Brasko", false, {} },
    { "Ondrel", true, { 48, 60, 64, 67 } },
    { "Kettavo", true, { 36, 38, 42, 49 } }, // kick, snare, hi-hat, crash
    { "Sostavo", true, { 48, 60, 64, 67 } },
};

/** A plucked-string-like phrase for the rig: two decaying notes. */
juce::AudioBuffer<float> guitarPhrase()
{
    juce::AudioBuffer<float> buffer (2, blockSize * blocks);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const int n = i % 96000;
        const float frequency = i < 96000 ? 196.0f : 247.0f;
        const float x = 0.4f * std::exp (-(float)n / 12000.0f) *
                        std::sin (2.0f * juce::MathConstants<float>::pi * frequency * (float)n / (float)rate);
        buffer.setSample (0, i, x);
        buffer.setSample (1, i, x);
    }
    return buffer;
}

std::vector<nq::test::TimedMidi> phrase (const std::vector<int>& notes)
{
    std::vector<nq::test::TimedMidi> events;
    int position = 0; // the first note on the very first sample
    for (const int note : notes)
    {
        events.push_back ({ position, juce::MidiMessage::noteOn (1, note, 0.8f) });
        position += 12000;
    }
    for (const int note : notes)
        events.push_back ({ 150000, juce::MidiMessage::noteOff (1, note) });
    return events;
}

/** The first sample where two renders differ, or -1. */
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return 0;
    for (int i = 0; i < a.getNumSamples(); ++i)
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            if (std::memcmp (a.getReadPointer (ch, i), b.getReadPointer (ch, i), sizeof (float)) != 0)
                return i;
    return -1;
}

class OfflineRepeat : public testing::TestWithParam<Product>
{
};

// Two fresh instances, and the first one again after a second preparation, as a host exporting twice.
TEST_P (OfflineRepeat, EveryOfflineRenderGivesTheSameSamplesFromTheFirstOne)
{
    const auto& product = GetParam();
    nq::test::Vst3Host host;
    const auto description = host.describe (nq::test::vst3BundleInBuildTree (product.name));
    ASSERT_TRUE (description.has_value()) << description.error().message;

    const auto input = guitarPhrase();
    const auto events = phrase (product.notes);
    const auto render = [&] (juce::AudioPluginInstance& plugin)
    {
        plugin.setNonRealtime (true);
        return nq::test::renderBlocks (plugin, { rate, blockSize, blocks }, product.instrument ? nullptr : &input,
                                       events);
    };

    auto first = host.instantiate (*description, rate, blockSize);
    auto second = host.instantiate (*description, rate, blockSize);
    ASSERT_TRUE (first.has_value()) << first.error().message;
    ASSERT_TRUE (second.has_value()) << second.error().message;
    const auto reference = render (**first);
    const auto again = render (**second);
    const auto repeated = render (**first);

    // Heard from the start to the end: a silent or broken render would agree with itself.
    const auto level = nq::test::rms (reference);
    ASSERT_TRUE (std::isfinite (level));
    ASSERT_GT (level, 1.0e-3f);
    juce::AudioBuffer<float> lastSecond (reference.getNumChannels(), 48000);
    for (int ch = 0; ch < reference.getNumChannels(); ++ch)
        lastSecond.copyFrom (ch, 0, reference, ch, reference.getNumSamples() - 48000, 48000);
    EXPECT_GT (nq::test::rms (lastSecond), 1.0e-5f);

    EXPECT_EQ (firstDifference (reference, again), -1) << "a second instance differs from this sample on";
    EXPECT_EQ (firstDifference (reference, repeated), -1)
        << "a second render of the same instance differs from this sample on";
}

/** The amp's parameters in the rig: model, channel, rectifier, gain, bass, mid, treble, ... in that
    order, from the amp's model on; empty when there is no such run. */
std::vector<juce::AudioProcessorParameter*> ampParameters (juce::AudioPluginInstance& plugin)
{
    const auto& all = plugin.getParameters();
    const juce::StringArray run { "Model", "Channel", "Rectifier", "Gain", "Bass", "Mid", "Treble" };
    for (int i = 0; i + run.size() <= all.size(); ++i)
    {
        bool found = true;
        for (int k = 0; k < run.size() && found; ++k)
            found = all[i + k]->getName (100) == run[k];
        if (found)
            return { all.begin() + i, all.end() };
    }
    return {};
}

// The rig's engines are rebuilt after a knob turn or a preset: offline, the first render after the
// change already plays them, on a fresh instance as on one that rendered another sound before.
TEST (OfflineRepeatBrasko, AKnobTurnOrAPresetBeforeTheRenderGivesTheSameSamplesEveryTime)
{
    nq::test::Vst3Host host;
    const auto description = host.describe (nq::test::vst3BundleInBuildTree ("Brasko"));
    ASSERT_TRUE (description.has_value()) << description.error().message;
    const auto input = guitarPhrase();
    const auto render = [&] (juce::AudioPluginInstance& plugin)
    {
        plugin.setNonRealtime (true);
        return nq::test::renderBlocks (plugin, { rate, blockSize, blocks }, &input);
    };

    auto turned = host.instantiate (*description, rate, blockSize);
    auto preset = host.instantiate (*description, rate, blockSize);
    ASSERT_TRUE (turned.has_value()) << turned.error().message;
    ASSERT_TRUE (preset.has_value()) << preset.error().message;
    const auto untouched = render (**preset);

    // Another amp model (a new engine), and its gain and treble turned.
    const auto amp = ampParameters (**turned);
    ASSERT_GE (amp.size(), 7u);
    const auto firstModel = amp[0]->getCurrentValueAsText();
    amp[0]->setValueNotifyingHost (amp[0]->getValue() + 1.0f / (float)std::max (2, amp[0]->getNumSteps() - 1));
    amp[3]->setValueNotifyingHost (0.8f);
    amp[6]->setValueNotifyingHost (0.3f);
    EXPECT_NE (amp[0]->getCurrentValueAsText(), firstModel);
    const auto reference = render (**turned);
    const auto repeated = render (**turned);
    nq::test::Vst3Host::restoreState (**preset, nq::test::Vst3Host::saveState (**turned));
    const auto afterPreset = render (**preset);

    ASSERT_GT (nq::test::rms (reference), 1.0e-3f);
    EXPECT_NE (firstDifference (reference, untouched), -1) << "the turns changed nothing";
    EXPECT_EQ (firstDifference (reference, repeated), -1) << "a second render differs from this sample on";
    EXPECT_EQ (firstDifference (reference, afterPreset), -1)
        << "the render after the preset differs from this sample on";
}

INSTANTIATE_TEST_SUITE_P (Products, OfflineRepeat, testing::ValuesIn (products),
                          [] (const auto& param) { return std::string (param.param.name); });
} // namespace offlinerepeattest
