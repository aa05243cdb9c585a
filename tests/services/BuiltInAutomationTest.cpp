/*
 * Checks that automation set through the engine's hosted parameters reaches the processing of the
 * built-in plug-ins. The fixture puts a plug-in on a track of its own and returns the hosted
 * object; the tests set its parameters there and look at the processor behind it. The first test
 * compares parameter values alone, the second compares output levels for a few level controls, and
 * the third renders whole outputs and compares them sample by sample or note by note. The two
 * render helpers differ in setup: one expects a prepared processor and resets it, the other
 * prepares and releases it on every call.
 */
#include "ServicesFixture.h"

#include "nq/plugins/InternalPlugin.h"
#include "nq/plugins/PluginCatalog.h"
#include "nq/plugins/effects/reverb/ConvolutionReverbProcessor.h"
#include "nq/plugins/instruments/SamplerProcessor.h"
#include "nq/te/hosting/ExternalPlugin.h"
#include "nq/te/model/AutomatableParameter.h"
#include "nq/te/model/PluginCache.h"
#include "nq/test/AllocationCounter.h"
#include "nq/test/OfflineAudio.h"

#include <array>
#include <cmath>

namespace
{
// With these values the 48 blocks of a render make 24576 samples, or 0.512 s.
constexpr double automationRate = 48000.0;
constexpr int automationBlock = 512;

/** The level of a processor's output over half a second of steady input: a held chord for an
    instrument, a quiet sine for an effect. */
float renderedLevel (juce::AudioPluginInstance& processor, bool instrument)
{
    // The caller must have prepared the processor. Resetting starts this render afresh after an
    // earlier one, whose chord was never released.
    processor.reset();
    // At least two channels, because channels 0 and 1 are written and read below whatever the
    // processor's input count is.
    juce::AudioBuffer<float> block (juce::jmax (2, processor.getTotalNumInputChannels()), automationBlock);
    double sumOfSquares = 0.0;
    // The sample counter runs on across blocks, so the sine keeps its phase and has no click at
    // block borders.
    for (int b = 0, sample = 0; b < 48; ++b)
    {
        juce::MidiBuffer midi;
        if (instrument && b == 0)
            for (int note : { 48, 55, 60 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)100), 0);
        // The processor writes its output into the same buffer, so the previous block's result has
        // to be cleared before it becomes input.
        block.clear();
        if (!instrument)
            for (int i = 0; i < automationBlock; ++i, ++sample)
                for (int ch = 0; ch < 2; ++ch)
                    block.setSample (ch, i,
                                     0.25f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * sample /
                                                              automationRate));
        processor.processBlock (block, midi);
        // Measures the second half alone. The first 24 blocks, about 0.26 s, leave time for note
        // attacks and parameter smoothing to settle.
        if (b >= 24)
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < automationBlock; ++i)
                    sumOfSquares += juce::square ((double)block.getSample (ch, i));
    }
    // Root mean square over 24 blocks of 512 samples in two channels. The sine at 0.25 passed
    // through unchanged would read about 0.177.
    return (float)std::sqrt (sumOfSquares / (24.0 * automationBlock * 2));
}

/** What a built-in puts out over half a second from a new preparation, rendered offline so that it
    comes out the same every time: the audio, and the notes a MIDI effect sends. */
struct Output
{
    // Stored block by block, 512 samples of the left channel and then 512 of the right, which
    // makes 49152 values for a render. The order does not matter for comparing, as both sides are
    // laid out alike.
    std::vector<float> audio;
    std::vector<std::array<int, 3>> notes; // sample, note number, 1 for on and 0 for off

    // Exact comparison with no tolerance: one differing sample or note makes two outputs unequal,
    // and so does a NaN, which is not equal to itself.
    bool operator== (const Output&) const = default;
};

/** A chord held for 0.4 s into an instrument or a MIDI effect, a quiet sine into an effect. */
Output renderedOutput (juce::AudioPluginInstance& processor, bool instrument)
{
    // Set before prepareToPlay, so that the processor already knows it renders offline when it
    // prepares.
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (automationRate, automationBlock);
    processor.prepareToPlay (automationRate, automationBlock);
    // Wide enough for inputs and outputs alike, since processBlock uses one buffer for both.
    juce::AudioBuffer<float> block (
        juce::jmax (2, processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), automationBlock);
    Output out;
    for (int b = 0, sample = 0; b < 48; ++b)
    {
        juce::MidiBuffer midi;
        if (instrument || processor.producesMidi())
            for (int note : { 48, 55, 60 })
            {
                if (b == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)100), 0);
                // Block 36 starts at sample 18432, or 0.384 s, which leaves twelve blocks for the
                // release to sound.
                if (b == 36) // released, so that nothing is held into the next render
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
            }
        block.clear();
        // A MIDI effect gets the sine as well as the chord, because only instruments are left
        // without audio input.
        if (!instrument)
            for (int i = 0; i < automationBlock; ++i, ++sample)
                for (int ch = 0; ch < 2; ++ch)
                    block.setSample (ch, i,
                                     0.25f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * sample /
                                                              automationRate));
        processor.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < automationBlock; ++i)
                out.audio.push_back (block.getSample (ch, i));
        // After processBlock the buffer holds what the processor left in it. Event positions count
        // from the start of their block, so the block offset is added: position 10 in block 2
        // becomes sample 1034.
        for (const auto event : midi)
            if (const auto m = event.getMessage(); m.isNoteOnOrOff())
                out.notes.push_back (
                    { b * automationBlock + event.samplePosition, m.getNoteNumber(), m.isNoteOn() ? 1 : 0 });
    }
    processor.releaseResources();
    return out;
}

/** How far one output is from the other, relative to the louder: 0 dB and up changes the sound
    completely; no difference at all gives -300. */
double differenceDb (const std::vector<float>& a, const std::vector<float>& b)
{
    // Outputs of different length cannot be compared sample by sample and count as completely
    // different.
    if (a.size() != b.size())
        return 0.0;
    double difference = 0.0, power = 0.0, otherPower = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        difference += juce::square ((double)a[i] - (double)b[i]);
        power += juce::square ((double)a[i]);
        otherPower += juce::square ((double)b[i]);
    }
    // Energy of the difference over the energy of the louder output. Halving the level gives 0.25
    // of the energy, about -6 dB; turning a signal to silence gives 0 dB. The floor of 1.0e-30
    // keeps the logarithm and the division defined.
    return 10.0 * std::log10 (std::max (difference, 1.0e-30) / std::max ({ power, otherPower, 1.0e-30 }));
}
} // namespace

class BuiltInAutomationTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        context->registerInternalPlugins();
    }

    // Appends the plug-in to a new track named after it. The list deals in states, so the live
    // object is fetched from the edit's plug-in cache. The returned reference is not owning and is
    // good for as long as the edit keeps the plug-in.
    nq::te::ExternalPlugin& insert (const juce::PluginDescription& description)
    {
        auto& track = addTrack (description.name);
        auto state =
            track.getPluginList().insertPlugin (nq::te::ExternalPlugin::create (context->getEngine(), description), -1);
        auto* plugin = dynamic_cast<nq::te::ExternalPlugin*> (edit().getPluginCache().getPluginFor (state).get());
        EXPECT_NE (plugin, nullptr);
        return *plugin;
    }
};

// Automation plays through the engine's hosted parameter, which sets the value the way a host does;
// each built-in's processing must read what the curve says, for every parameter of all forty.
TEST_F (BuiltInAutomationTest, EveryParameterOfEveryBuiltInFollowsAutomationOnTheAudioThread)
{
    const auto descriptions = nq::plugins::PluginCatalog::getDescriptions();
    // A built-in added to or removed from the catalogue fails here until the count is brought up
    // to date.
    ASSERT_EQ (descriptions.size(), 40);
    int parametersChecked = 0;
    for (const auto& description : descriptions)
    {
        SCOPED_TRACE (description.name.toStdString());
        auto& plugin = insert (description);
        // The cast gives access to the processor's own parameter state and to the values its
        // processing reads, which the hosted interface does not offer.
        auto* processor = dynamic_cast<nq::plugins::InternalPlugin*> (plugin.getAudioPluginInstance());
        ASSERT_NE (processor, nullptr);
        for (auto* parameter : plugin.getAutomatableParameters()) // a meter has none
        {
            ++parametersChecked;
            SCOPED_TRACE (parameter->paramID.toStdString());
            // Engine and processor must use the same parameter ID, or the lookup gives null.
            auto* ranged = processor->getParameterState().getParameter (parameter->paramID);
            ASSERT_NE (ranged, nullptr);
            // At least 0.4 away from the default on the normalised scale: a default of 0.3 goes to
            // 0.9, one of 0.5 to 0.1. A two-way switch is thus pushed to its other position.
            const auto target = ranged->getDefaultValue() < 0.5f ? 0.9f : 0.1f;
            {
                // Counts during the one call that sets the value, as automation is applied on the
                // audio thread, where allocating memory can cause dropouts.
                nq::test::AllocationCounter counter;
                parameter->setAutomationValue (target);
                EXPECT_EQ (counter.count(), 0u);
            }
            const auto heard = processor->parameterValue (parameter->paramID).load();
            // Read back from the parameter and not computed from the target, because a stepped
            // range may settle on a neighbouring value, such as 1 for a switch sent 0.9.
            const auto played = ranged->convertFrom0to1 (ranged->getValue());
            // The tolerance grows with the value: 0.0001 near zero, but about 1 for a frequency of
            // 10000.
            EXPECT_NEAR (heard, played, 1e-4f * (1.0f + std::abs (played)));
            // Needed beside the comparison above, which would also hold if both values had stayed
            // at the default.
            EXPECT_NE (ranged->getValue(), ranged->getDefaultValue()) << "the curve did not move the parameter";
        }
    }
    // Guards against empty parameter lists, with which the inner loop would pass without checking
    // anything.
    EXPECT_GT (parametersChecked, 200);
}

// The effect is heard: a falling curve on a level control makes the output quieter, as a knob does.
TEST_F (BuiltInAutomationTest, ACurveOnALevelControlIsHeard)
{
    struct Row
    {
        const char* plugin;
        const char* parameter;
        float high, low; // normalised
        // Smallest accepted fall from high to low. A negative value lets the level rise instead.
        float minimumDropDb;
    };
    const Row rows[] {
        { "NQ Synth", "masterGain", 0.643f, 0.071f, 20.0f },
        { "NQ Gain", "gain", 0.5f, 0.0f, 20.0f },
        { "NQ Trim", "trim", 0.75f, 0.25f, 6.0f },
        { "NQ Delay", "mix", 0.0f, 1.0f, -100.0f }, // only asks that the level changes; see below
    };
    const auto descriptions = nq::plugins::PluginCatalog::getDescriptions();
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.plugin);
        const auto* description =
            std::find_if (descriptions.begin(), descriptions.end(), [&] (auto& d) { return d.name == row.plugin; });
        ASSERT_NE (description, descriptions.end());
        auto& plugin = insert (*description);
        auto* parameter = plugin.getAutomatableParameterByID (row.parameter);
        ASSERT_NE (parameter, nullptr) << row.parameter;
        auto& processor = *plugin.getAudioPluginInstance();
        // Prepared once for both renders, as renderedLevel merely resets.
        processor.prepareToPlay (automationRate, automationBlock);

        parameter->setAutomationValue (row.high);
        const auto loud = renderedLevel (processor, description->isInstrument);
        parameter->setAutomationValue (row.low);
        const auto quiet = renderedLevel (processor, description->isInstrument);
        ASSERT_GT (loud, 0.0f);
        // The floor of -200 dB applies to the quiet side, which may be fully silent. Levels of 0.1
        // and 0.005 are -20 and -46 dB, a drop of 26.
        const auto dropDb = juce::Decibels::gainToDecibels (loud) - juce::Decibels::gainToDecibels (quiet, -200.0f);
        // Accepts a change in either direction, which makes this the effective check for the
        // delay; its limit of -100 dB below hardly restricts anything.
        EXPECT_GT (std::abs (dropDb), 0.5f) << "the curve changed nothing";
        EXPECT_GE (dropDb, row.minimumDropDb);
    }
}

// Every built-in has a parameter whose curve audibly moves what it puts out, sample for sample the
// same on every render at one value: a level, a mix, a pitch, a filter, the notes a MIDI effect sends.
TEST_F (BuiltInAutomationTest, EveryBuiltInsAutomatedParameterAudiblyMovesItsOutput)
{
    struct Row
    {
        const char* plugin;
        const char* parameter; // null: the built-in has none to automate
        float from, to; // normalised
    };
    // Looked up by name, so the order is free, but a built-in without a row fails the test.
    const Row rows[] {
        { "NQ Gain", "gain", 0.5f, 0.0f },
        { "NQ EQ", "lowMidGain", 0.5f, 1.0f },
        { "NQ Graphic EQ 10", "output", 0.67f, 0.2f },
        { "NQ Graphic EQ 30", "output", 0.67f, 0.2f },
        { "NQ Compressor", "makeup", 0.0f, 1.0f },
        { "NQ Tube Compressor", "output", 0.33f, 1.0f },
        { "NQ Multiband Compressor", "lowMidGain", 0.5f, 1.0f },
        { "NQ Limiter", "input", 0.0f, 1.0f },
        { "NQ Clipper", "output", 0.67f, 0.2f },
        { "NQ Dizo", "output", 0.67f, 0.2f },
        { "NQ Distortion", "output", 0.5f, 0.1f },
        { "NQ Gate", "threshold", 0.5f, 1.0f },
        { "NQ Delay", "mix", 0.3f, 1.0f },
        { "NQ Tube Delay", "mix", 0.3f, 1.0f },
        { "NQ Reverb", "mix", 0.25f, 1.0f },
        { "NQ Chorus", "mix", 0.5f, 0.0f },
        { "NQ Flanger", "mix", 0.5f, 0.0f },
        { "NQ Phaser", "mix", 0.5f, 0.0f },
        { "NQ Tremolo", "depth", 0.6f, 0.0f },
        { "NQ Auto Filter", "cutoff", 0.4f, 0.0f },
        { "NQ Bitcrusher", "bits", 0.49f, 0.0f },
        { "NQ De-Esser", "listen", 0.0f, 1.0f },
        { "NQ Transient Shaper", "output", 0.67f, 0.2f },
        { "NQ Tape", "output", 0.67f, 0.2f },
        { "NQ Tuner", "mute", 0.0f, 1.0f },
        { "NQ Meter", nullptr, 0.0f, 0.0f },
        { "NQ Expander", "threshold", 0.5f, 1.0f },
        { "NQ Dynamic EQ", "band1Gain", 0.5f, 1.0f },
        { "NQ Rotary", "mix", 1.0f, 0.0f },
        { "NQ Pitch Shifter", "semitones", 0.5f, 1.0f },
        { "NQ Channel Strip", "output", 0.67f, 0.2f },
        { "NQ Convolution Reverb", "mix", 0.25f, 1.0f },
        { "NQ Test Generator", "on", 0.0f, 1.0f },
        { "NQ Stereo Enhancer", "output", 0.67f, 0.2f },
        { "NQ Trim", "trim", 0.5f, 0.0f },
        { "NQ Synth", "masterGain", 0.643f, 0.071f },
        { "Plendra", "volume", 1.0f, 0.25f },
        { "NQ Transpose", "semitones", 0.5f, 1.0f },
        { "NQ Chord", "chord", 0.0f, 1.0f },
        { "NQ Arpeggiator", "octaves", 0.0f, 1.0f },
    };

    // What the reverb convolves with and what the sampler plays.
    auto room = folder / "room.wav";
    // Decays with a time constant of 3000 samples, 62.5 ms, and is close to silence at its end.
    // Adding the channel number shifts the phase, so left and right differ.
    nq::test::writeWav (room, 0.5, automationRate, 2,
                        [] (int channel, int i)
                        { return (float)std::exp (-(double)i / 3000.0) * (float)std::sin (0.37 * i + channel); });
    nq::test::writeWav (
        folder / "tone.wav", 1.0, automationRate, 1,
        [] (int, int i)
        { return 0.5f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / automationRate); });
    const auto sfz = folder / "tone.sfz";
    // The sample is named relative to the .sfz file, so both have to be in the same folder.
    sfz.replaceWithText ("<region> sample=tone.wav loop_mode=loop_continuous\n");

    const auto descriptions = nq::plugins::PluginCatalog::getDescriptions();
    for (const auto& description : descriptions)
    {
        SCOPED_TRACE (description.name.toStdString());
        const auto* row = std::find_if (std::begin (rows), std::end (rows),
                                        [&] (const Row& r) { return description.name == r.plugin; });
        ASSERT_NE (row, std::end (rows)) << "no row for this built-in";
        auto& plugin = insert (description);
        auto& processor = *plugin.getAudioPluginInstance();
        if (row->parameter == nullptr)
        {
            // A null parameter is a claim that is checked too: giving this built-in something to
            // automate fails here until its row names it.
            EXPECT_TRUE (plugin.getAutomatableParameters().isEmpty());
            continue;
        }
        // These two depend on loaded content, which is supplied before the first render prepares
        // the processor.
        if (auto* reverb = dynamic_cast<nq::plugins::ConvolutionReverbProcessor*> (&processor))
        {
            ASSERT_TRUE (reverb->loadImpulseResponse (room));
        }
        if (auto* sampler = dynamic_cast<nq::plugins::SamplerProcessor*> (&processor))
        {
            ASSERT_TRUE (sampler->loadSfz (sfz).has_value());
        }
        auto* parameter = plugin.getAutomatableParameterByID (row->parameter);
        ASSERT_NE (parameter, nullptr) << row->parameter;

        parameter->setAutomationValue (row->from);
        const auto before = renderedOutput (processor, description.isInstrument);
        // A second render at the same value shows that the output repeats exactly, so a difference
        // in the third render can be put down to the parameter.
        const auto again = renderedOutput (processor, description.isInstrument);
        parameter->setAutomationValue (row->to);
        const auto after = renderedOutput (processor, description.isInstrument);

        // The energies compared below mean nothing once a NaN or an infinity is among the samples.
        ASSERT_TRUE (std::all_of (after.audio.begin(), after.audio.end(), [] (float x) { return std::isfinite (x); }));
        EXPECT_TRUE (before == again) << "one value renders otherwise each time";
        // An instrument is judged by its audio even if it also sends MIDI; other processors that
        // produce MIDI are judged by their notes.
        if (description.isInstrument || !processor.producesMidi())
        {
            // -20 dB is a hundredth of the louder output's energy, which is what scaling the
            // signal to 0.9 would give. Smaller changes count as not heard.
            EXPECT_GT (differenceDb (before.audio, after.audio), -20.0)
                << "the curve on " << row->parameter << " is not heard";
        }
        else
        {
            // Without this, an effect that sent nothing at the first value would pass the
            // comparison as soon as it sent a note at the second.
            EXPECT_FALSE (before.notes.empty());
            EXPECT_NE (before.notes, after.notes) << "the curve on " << row->parameter << " does not move the notes";
        }
    }
}
