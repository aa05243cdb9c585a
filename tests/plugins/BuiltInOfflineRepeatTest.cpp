// Every built-in that makes sound renders the same samples on every offline run, the convolution
// reverb with a response it loads in the background included.
#include "nq/plugins/PluginCatalog.h"
#include "nq/plugins/effects/reverb/ConvolutionReverbProcessor.h"
#include "nq/test/OfflineAudio.h"
#include "nq/test/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace builtinofflinerepeattest
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int blocks = 375; // 2 s

/** A stereo room of decaying noise from a fixed seed, as a user's response file. */
juce::File writeRoom (const juce::File& file)
{
    juce::AudioBuffer<float> response (2, 24000);
    juce::Random random (4711);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < response.getNumSamples(); ++i)
            response.setSample (c, i, (random.nextFloat() - 0.5f) * std::exp (-(float)i / 4000.0f));
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 24, {}, 0));
    EXPECT_NE (writer, nullptr);
    if (writer == nullptr)
        return {};
    stream.release();
    writer->writeFromAudioSampleBuffer (response, 0, response.getNumSamples());
    return file;
}

/** Two notes and a chord for the instruments; a gliding tone with bursts for the effects. */
juce::AudioBuffer<float> input()
{
    juce::AudioBuffer<float> buffer (2, blockSize * blocks);
    double phase = 0.0;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        phase += 2.0 * juce::MathConstants<double>::pi * (180.0 + 0.01 * i) / rate;
        const float burst = (i / 12000) % 2 == 0 ? 0.5f : 0.05f;
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, burst * (float)std::sin (phase + c));
    }
    return buffer;
}

const std::vector<nq::test::TimedMidi> notes = {
    { 0, juce::MidiMessage::noteOn (1, 48, 0.8f) }, { 12000, juce::MidiMessage::noteOn (1, 55, 0.6f) },
    { 24000, juce::MidiMessage::noteOff (1, 48) },  { 30000, juce::MidiMessage::noteOn (1, 64, 0.9f) },
    { 60000, juce::MidiMessage::noteOff (1, 55) },  { 60000, juce::MidiMessage::noteOff (1, 64) },
};

bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t)a.getNumSamples()) != 0)
            return false;
    return true;
}

// Two instances and the first one prepared again, as two exports of one project.
TEST (BuiltInOfflineRepeat, EveryBuiltInThatSoundsRendersTheSameSamplesOnEveryRun)
{
    nq::test::ScratchFolder folder;
    const auto room = writeRoom (folder / "room.wav");
    const auto source = input();
    int rendered = 0;
    for (const auto& description : nq::plugins::PluginCatalog::getDescriptions())
    {
        SCOPED_TRACE (description.name.toStdString());
        auto first = nq::plugins::PluginCatalog::createInstance (description);
        auto second = nq::plugins::PluginCatalog::createInstance (description);
        ASSERT_TRUE (first != nullptr && second != nullptr);
        if (first->getTotalNumOutputChannels() == 0 ||
            (first->producesMidi() && first->getTotalNumInputChannels() == 0))
            continue; // a MIDI effect: its sound is the instrument's behind it
        for (auto* plugin : { first.get(), second.get() })
        {
            if (auto* reverb = dynamic_cast<nq::plugins::ConvolutionReverbProcessor*> (plugin))
            {
                // Loaded before the preparation, as a restored project does, and once more after it.
                ASSERT_TRUE (reverb->loadImpulseResponse (room));
                reverb->setRateAndBufferSizeDetails (rate, blockSize);
                reverb->prepareToPlay (rate, blockSize);
                ASSERT_TRUE (reverb->loadImpulseResponse (room));
                continue;
            }
            // Prepared once already, as a host does when it inserts one: the fades of a first
            // preparation are the plug-ins' own.
            plugin->setRateAndBufferSizeDetails (rate, blockSize);
            plugin->prepareToPlay (rate, blockSize);
            plugin->setNonRealtime (true);
        }
        const auto* in = description.isInstrument ? nullptr : &source;
        const auto reference = nq::test::renderBlocks (*first, { rate, blockSize, blocks }, in, notes);
        const auto again = nq::test::renderBlocks (*second, { rate, blockSize, blocks }, in, notes);
        const auto repeated = nq::test::renderBlocks (*first, { rate, blockSize, blocks }, in, notes);

        EXPECT_TRUE (std::isfinite (nq::test::peak (reference)));
        EXPECT_TRUE (sameSamples (reference, again)) << "a second instance renders otherwise";
        EXPECT_TRUE (sameSamples (reference, repeated)) << "a second render of the same instance differs";
        ++rendered;
    }
    EXPECT_GT (rendered, 0);
}

// The response a state names is in place from the first sample of an offline render: the wet sound
// starts with the dry one.
TEST (BuiltInOfflineRepeat, TheConvolutionReverbPlaysItsResponseFromTheFirstOfflineBlock)
{
    nq::test::ScratchFolder folder;
    nq::plugins::ConvolutionReverbProcessor reverb;
    reverb.setRateAndBufferSizeDetails (rate, blockSize);
    reverb.prepareToPlay (rate, blockSize);
    ASSERT_TRUE (reverb.loadImpulseResponse (writeRoom (folder / "room.wav")));
    reverb.getParameterState().getParameter ("mix")->setValueNotifyingHost (1.0f);
    reverb.setNonRealtime (true);

    juce::AudioBuffer<float> block (2, blockSize);
    block.clear();
    block.setSample (0, 0, 1.0f);
    block.setSample (1, 0, 1.0f);
    juce::MidiBuffer midi;
    reverb.processBlock (block, midi);
    EXPECT_GT (nq::test::rms (block), 1.0e-3f) << "the first block played no response";
    EXPECT_EQ (reverb.getPlayingResponseSamples(), 24000);
}
} // namespace builtinofflinerepeattest
