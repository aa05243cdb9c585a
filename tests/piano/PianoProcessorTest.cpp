/*
 * Drives the whole piano processor as a host would: parameters are set by id, MIDI goes in through
 * processBlock, and results are read from the audio buffer or from the engine's key, pedal and
 * damper state. Each case builds its own processor, but state carries on from block to block
 * within a case, which is how a key struck in one block can be released in a later one. Parameter
 * layout, factory presets and allocations during processing are checked as well.
 */
#include "nq/piano/PianoProcessor.h"
#include "nq/test/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace nq::piano;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

struct Fixture
{
    Fixture()
    {
        processor.prepareToPlay (rate, blockSize);
        processor.setPlayConfigDetails (0, 2, rate, blockSize);
    }

    // Takes the value in the parameter's own units and converts it, because setValueNotifyingHost
    // expects 0 to 1. The id must name an existing parameter, since getParameter returns null for
    // others.
    void set (const char* id, float plain)
    {
        auto* p = processor.getParameterState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    /** One block with the given events; returns the block. */
    juce::AudioBuffer<float> play (std::initializer_list<std::pair<int, juce::MidiMessage>> events,
                                   int length = blockSize, int channels = 2)
    {
        juce::AudioBuffer<float> buffer (channels, length);
        buffer.clear();
        juce::MidiBuffer midi;
        // Events at the same sample keep the order of the list, as MidiBuffer puts a new event
        // after those already at that position.
        for (const auto& [at, message] : events)
            midi.addEvent (message, at);
        processor.processBlock (buffer, midi);
        return buffer;
    }

    // Takes the engine's key after transposition, not the note number sent: with a transpose of
    // 12, a played 60 is found at 72.
    bool down (int note) { return processor.getEngine().getKeyState (note).down; }

    PianoProcessor processor;
};

float peak (const juce::AudioBuffer<float>& b, int channel) { return b.getMagnitude (channel, 0, b.getNumSamples()); }
} // namespace

TEST (PianoParameters, LayoutRangesSkewsAndTexts)
{
    PianoProcessor processor;
    auto& state = processor.getParameterState();
    EXPECT_EQ (processor.getParameters().size(), 31);

    // Half travel of a control, in its own units. With a skew this is not the middle of the range:
    // 0.63 puts it at 0.5^(1/0.63), about a third of the way up.
    const auto plainAtMiddle = [&state] (const char* id) { return state.getParameter (id)->convertFrom0to1 (0.5f); };
    for (const char* id : { "hammerWidth", "velocityCurve", "inharmonicity", "sustain", "trebleDamping" })
        EXPECT_NEAR (plainAtMiddle (id), 1.0f, 1e-4f) << id;
    EXPECT_NEAR (plainAtMiddle ("compAttack"), 10.0f, 0.06f);
    EXPECT_NEAR (plainAtMiddle ("compRelease"), 141.4f, 0.06f);

    const struct
    {
        const char* id;
        float skew;
    } skews[] { { "hammerWidth", 0.63f },
                { "inharmonicity", 0.82f },
                { "trebleDamping", 0.43f },
                { "compAttack", 0.29f },
                { "compRelease", 0.33f } };
    for (const auto& s : skews)
        EXPECT_NEAR (dynamic_cast<juce::RangedAudioParameter*> (state.getParameter (s.id))->getNormalisableRange().skew,
                     s.skew, 0.01f)
            << s.id;

    auto* hardness = state.getParameter ("hardness");
    // getText takes the 0 to 1 position, not the plain value. Half travel reads 1.00x, the
    // geometric mean of 0.25 and 4.00; a linear range would give about 2.1x.
    EXPECT_EQ (hardness->getText (0.0f, 20), "0.25x");
    EXPECT_EQ (hardness->getText (0.5f, 20), "1.00x");
    EXPECT_EQ (hardness->getText (1.0f, 20), "4.00x");
    EXPECT_EQ (state.getParameter ("warmth")->getText (0.5f, 20), "50 %");
    EXPECT_EQ (state.getParameter ("micDistance")->getCurrentValueAsText(), "35 %");
    auto* ratio = state.getParameter ("compRatio");
    EXPECT_EQ (ratio->getText (ratio->convertTo0to1 (3.0f), 20), "3.0:1");
    EXPECT_EQ (state.getParameter ("hammerWidth")->getCurrentValueAsText(), "1.00x");
    EXPECT_EQ (state.getParameter ("model")->getCurrentValueAsText(), "Small grand");
    EXPECT_EQ (state.getParameter ("lid")->getCurrentValueAsText(), "Open");
}

TEST (PianoProcessor, IdentityTailAndModel)
{
    Fixture f;
    EXPECT_EQ (f.processor.getName(), "Sostavo");
    EXPECT_EQ (f.processor.getTailLengthSeconds(), 30.0);
    EXPECT_EQ (f.processor.getEffectiveModel(), ModelKind::SmallGrand);
    f.set ("model", 2.0f);
    EXPECT_EQ (f.processor.getEffectiveModel(), ModelKind::ConcertGrand);
    // The processor's answer above follows the parameter at once; the engine's model is read only
    // after a block has run.
    f.play ({});
    EXPECT_EQ (f.processor.getEngine().getModel(), ModelKind::ConcertGrand);
    ASSERT_EQ (f.processor.getCredits().size(), 1);
}

TEST (PianoProcessor, NotesSoundAndOnlyTheFirstTwoChannelsCarryThem)
{
    Fixture f;
    const auto block = f.play ({ { 100, juce::MidiMessage::noteOn (1, 60, (juce::uint8)100) } }, blockSize, 4);
    EXPECT_EQ (block.getMagnitude (0, 0, 100), 0.0f); // nothing before the note
    EXPECT_GT (peak (block, 0), 1e-3f);
    EXPECT_GT (peak (block, 1), 1e-3f);
    EXPECT_EQ (peak (block, 2), 0.0f);
    EXPECT_EQ (peak (block, 3), 0.0f);
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < blockSize; ++s)
            ASSERT_TRUE (std::isfinite (block.getSample (c, s)));

    // A block of no samples renders nothing and changes nothing.
    const auto empty = f.play ({}, 0);
    EXPECT_EQ (empty.getNumSamples(), 0);
}

TEST (PianoProcessor, NotesOnAnyChannelPlay)
{
    Fixture f;
    f.play ({ { 0, juce::MidiMessage::noteOn (16, 50, (juce::uint8)90) } });
    EXPECT_TRUE (f.down (50));
}

TEST (PianoProcessor, TransposeRulesFollowTheKeyThatWasStruck)
{
    {
        Fixture f;
        f.set ("transpose", 12.0f);
        f.play ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8)100) } });
        EXPECT_TRUE (f.down (72));
        // The transposition changes while the key is held. Worked out anew, the note-off would go
        // to 60 + 0 and leave 72 down.
        f.set ("transpose", 0.0f);
        f.play ({ { 0, juce::MidiMessage::noteOff (1, 60) } });
        EXPECT_FALSE (f.down (72)); // released as 72, not as 60
    }
    {
        Fixture f;
        f.play ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8)100) } });
        f.set ("transpose", 2.0f);
        // The same note arrives again with no note-off between, now landing on 62. Key 60 has to
        // be let go without being struck again, so its count stays at 1.
        f.play ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8)100) } });
        EXPECT_FALSE (f.down (60));
        EXPECT_TRUE (f.down (62));
        // strikeCount is indexed from the lowest key, note 21, so note 60 is at 39.
        EXPECT_EQ (f.processor.getEngine().getActivity()->strikeCount[60 - 21].load(), 1);
    }
    {
        Fixture f;
        f.play ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8)100) },
                  { 10, juce::MidiMessage::noteOn (1, 60, (juce::uint8)100) } });
        EXPECT_TRUE (f.down (60)); // a re-strike, with no release between
        EXPECT_EQ (f.processor.getEngine().getActivity()->strikeCount[60 - 21].load(), 2);
    }
    {
        Fixture f;
        // 30 - 24 is 6, below the lowest key at 21, so the note has no key to sound.
        f.set ("transpose", -24.0f);
        f.play (
            { { 0, juce::MidiMessage::noteOn (1, 30, (juce::uint8)100) }, { 10, juce::MidiMessage::noteOff (1, 30) } });
        EXPECT_EQ (f.processor.getEngine().countSoundingKeys(), 0);
    }
}

TEST (PianoProcessor, PedalControllers)
{
    Fixture f;
    f.play ({ { 0, juce::MidiMessage::controllerEvent (1, 64, 127) } });
    EXPECT_EQ (f.processor.getEngine().getSustain(), 1.0f);
    f.play ({ { 0, juce::MidiMessage::controllerEvent (1, 64, 64) } });
    // Controller 64 is continuous: a value of 64 gives about 0.504, a half-pressed pedal.
    // Controller 66 below acts as a switch.
    EXPECT_NEAR (f.processor.getEngine().getSustain(), 64.0f / 127.0f, 1e-6f);

    // Sostenuto: 64 presses, 63 releases; it holds the key that was down.
    f.play ({ { 0, juce::MidiMessage::controllerEvent (1, 64, 0) },
              { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8)100) },
              { 1, juce::MidiMessage::controllerEvent (1, 66, 64) },
              { 2, juce::MidiMessage::noteOff (1, 60) } });
    // Sample order matters in the block before: the key goes down at 0, sostenuto catches it at 1,
    // and only then does the key rise at 2. Released before sample 1, it would not be caught.
    f.play ({});
    EXPECT_TRUE (f.processor.getEngine().getKeyState (60).sostenutoHeld);
    f.play ({ { 0, juce::MidiMessage::controllerEvent (1, 66, 63) } });
    EXPECT_FALSE (f.processor.getEngine().getKeyState (60).sostenutoHeld);
}

TEST (PianoProcessor, AllSoundOffReleasesKeysAndPedal)
{
    Fixture f;
    f.play ({ { 0, juce::MidiMessage::controllerEvent (1, 64, 127) },
              { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8)100) },
              { 0, juce::MidiMessage::noteOn (1, 64, (juce::uint8)100) } });
    f.play ({ { 0, juce::MidiMessage::allSoundOff (1) } });
    EXPECT_FALSE (f.down (60));
    EXPECT_FALSE (f.down (64));
    EXPECT_EQ (f.processor.getEngine().getSustain(), 0.0f);
    // The event came at sample 0, so the damper has had that block's 512 samples, about 10.7 ms,
    // to come fully down.
    EXPECT_EQ (f.processor.getEngine().getDamperEngagement (60), 1.0);
}

TEST (PianoProcessor, ReleaseVelocityComesFromTheNoteOff)
{
    // A fast release drops the damper in 8 ms, a slow one in 45 ms: the engagement after one millisecond tells them
    // apart.
    const auto afterOneMillisecond = [] (juce::MidiMessage off)
    {
        Fixture f;
        f.play ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8)100) } });
        for (int i = 0; i < 40; ++i)
            f.play ({});
        // At 48 kHz, 48 samples are 1 ms, so the reading comes while even the fastest damper, at 8
        // ms, is still on its way.
        f.play ({ { 0, off } }, 48);
        f.play ({}, 48);
        return f.processor.getEngine().getDamperEngagement (60);
    };
    const double zeroVelocity = afterOneMillisecond (juce::MidiMessage::noteOff (1, 60, (juce::uint8)0));
    // The float overload scales 0.5 to a 7-bit velocity. 63.5 has no exact byte, so this release
    // is near one half but not equal to it, which the tolerance below allows for.
    const double halfVelocity = afterOneMillisecond (juce::MidiMessage::noteOff (1, 60, 0.5f));
    const double loud = afterOneMillisecond (juce::MidiMessage::noteOff (1, 60, (juce::uint8)127));
    EXPECT_NEAR (zeroVelocity, halfVelocity, 1e-3); // velocity 0 releases as 0.5
    EXPECT_GT (loud, 2.0 * zeroVelocity);
}

TEST (PianoProcessor, FactoryPresetsInOrder)
{
    Fixture f;
    auto& presets = f.processor.getPresetManager();
    const char* names[] { "Studio Grand", "Close and Bright",   "Soft Felt",       "Pop Piano", "Concert Hall",
                          "Ballad Grand", "Cinematic Distance", "Parlour Upright", "Honky-Tonk" };
    // Only the leading nine entries are compared, so more may follow; with fewer, the test must
    // stop before the loop indexes them.
    ASSERT_GE (presets.getPresets().size(), 9u);
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ (presets.getPresets()[i].name, names[i]);

    auto& state = f.processor.getParameterState();
    const auto plain = [&state] (const char* id)
    { return state.getParameter (id)->convertFrom0to1 (state.getParameter (id)->getValue()); };

    ASSERT_TRUE (presets.load (8).has_value());
    EXPECT_EQ (f.processor.getEffectiveModel(), ModelKind::Upright);
    EXPECT_NEAR (plain ("unison"), 2.2f, 1e-4f);
    EXPECT_EQ (plain ("lid"), 2.0f);

    // These two, and what preset 8 left behind, such as unison at 2.2, must all go back: preset 0
    // is expected to put every ranged parameter at its default.
    f.set ("transpose", 5.0f);
    f.set ("volume", -10.0f);
    ASSERT_TRUE (presets.load (0).has_value());
    for (auto* p : f.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            EXPECT_NEAR (ranged->getValue(), ranged->getDefaultValue(), 1e-6f) << ranged->paramID;
        }
}

TEST (PianoProcessor, BlocksAllocateNothing)
{
    Fixture f;
    f.play ({});
    // Set after the uncounted first block, so the change of model falls inside the counted ones.
    f.set ("model", 1.0f);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    std::size_t allocations = 0;
    for (int block = 0; block < 40; ++block)
    {
        midi.clear();
        // Notes climb from 30 to 69 and velocities from 20 to 98. The position moves from sample 0
        // to 273, so from block 29, at 203, the strike falls after both pedal events.
        midi.addEvent (juce::MidiMessage::noteOn (1, 30 + block, (juce::uint8) (20 + block * 2)), block * 7);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, block * 3), 100);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 66, block % 2 == 0 ? 127 : 0), 200);
        // Halving gives each note from 30 to 49 two note-offs, the second for a key already
        // released. The releases lag behind the strikes, so keys pile up: 50 to 69 never get a
        // note-off.
        midi.addEvent (juce::MidiMessage::noteOff (1, 30 + block / 2), 300);
        // Made after the events are added, so that only processBlock is counted.
        nq::test::AllocationCounter counter;
        f.processor.processBlock (buffer, midi);
        allocations += counter.allocations();
    }
    EXPECT_EQ (allocations, 0u);
}
