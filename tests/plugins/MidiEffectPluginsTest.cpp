/*
 * Runs the transposer, chord and arpeggiator plug-ins through processBlock, as a host would, and
 * checks the MIDI that comes out. Each test gets a plug-in by its number from create, prepares it,
 * sets parameters in plain values and passes blocks in; notesOf turns the resulting buffer into a
 * list that can be compared and printed. The arpeggiator also reads tempo and position from a play
 * head, which FakePlayHead plays here. The last test counts heap allocations while blocks are
 * processed.
 */
#include "EffectTesting.h"

#include "nq/plugins/midi/MidiEffectProcessors.h"
#include "nq/test/AllocationCounter.h"

#include <gtest/gtest.h>

using namespace nq::test::effects;

namespace
{
struct Note
{
    int at, status, note, velocity;
    bool operator== (const Note&) const = default;
};

// std::hex stays set on a stream, so std::dec must follow the status byte or the note and velocity
// would print in hex too.
std::ostream& operator<< (std::ostream& os, const Note& n)
{
    return os << "{" << n.at << ", 0x" << std::hex << n.status << std::dec << ", " << n.note << ", " << n.velocity
              << "}";
}

// Reads three bytes from each event unchecked, so the buffer must hold three-byte messages such as
// note-ons and note-offs.
std::vector<Note> notesOf (const juce::MidiBuffer& midi)
{
    std::vector<Note> notes;
    for (const auto meta : midi)
        notes.push_back ({ meta.samplePosition, meta.data[0], meta.data[1], meta.data[2] });
    return notes;
}

/** A play head whose answers the test sets. */
struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    juce::Optional<PositionInfo> info;
};

// The MIDI comes in by value because processBlock rewrites its buffer in place; the caller's own
// buffer keeps the input.
std::vector<Note> run (juce::AudioProcessor& plugin, juce::MidiBuffer midi, int samples)
{
    juce::AudioBuffer<float> audio (2, samples);
    audio.clear();
    plugin.processBlock (audio, midi);
    return notesOf (midi);
}

juce::MidiBuffer noteOn (int note, int velocity = 100, int at = 0)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)velocity), at);
    return midi;
}
} // namespace

TEST (MidiEffectPlugins, CatalogueCreatesTheRealProcessorsWithMidiInAndOut)
{
    for (const auto id : { 0x4E510201, 0x4E510202, 0x4E510203 })
    {
        auto plugin = create (id);
        ASSERT_NE (plugin, nullptr) << id;
        // Holds for any of the three classes, so it does not tell which id gives which one; the
        // tests below tell them apart by their output.
        EXPECT_NE (dynamic_cast<nq::plugins::TransposeProcessor*> (plugin.get()) != nullptr ||
                       dynamic_cast<nq::plugins::ChordProcessor*> (plugin.get()) != nullptr ||
                       dynamic_cast<nq::plugins::ArpeggiatorProcessor*> (plugin.get()) != nullptr,
                   false);
        EXPECT_TRUE (plugin->acceptsMidi());
        EXPECT_TRUE (plugin->producesMidi());
        EXPECT_FALSE (plugin->describePanel().sections.empty());
    }
}

TEST (MidiEffectPlugins, TransposeAtDefaultsPassesNotesAndLeavesAudioAlone)
{
    auto plugin = create (0x4E510201);
    prepare (*plugin, 48000.0, 64);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOff (1, 40, (juce::uint8)50), 0); // never started: dropped
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)77), 1);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60, (juce::uint8)64), 2);
    // The note-off goes in with release velocity 64 and comes out with 0.
    EXPECT_EQ (run (*plugin, midi, 64), (std::vector<Note> { { 1, 0x90, 60, 77 }, { 2, 0x80, 60, 0 } }));

    setPlain (*plugin, "semitones", 12.0f);
    auto audio = noise (2, 64, 0.5f);
    // A deep copy, taken before processBlock works on the audio in place.
    const auto original = audio;
    auto notes = noteOn (60);
    plugin->processBlock (audio, notes);
    EXPECT_EQ (notesOf (notes), (std::vector<Note> { { 0, 0x90, 72, 100 } }));
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (audio.getSample (ch, i), original.getSample (ch, i));
}

TEST (MidiEffectPlugins, ChordAtItsDefaultPlaysAMajorTriad)
{
    auto plugin = create (0x4E510202);
    prepare (*plugin, 44100.0, 32);
    // Root 50 plus 0, 4 and 7 semitones, each at the input's sample 4 and velocity 60.
    EXPECT_EQ (run (*plugin, noteOn (50, 60, 4), 32),
               (std::vector<Note> { { 4, 0x90, 50, 60 }, { 4, 0x90, 54, 60 }, { 4, 0x90, 57, 60 } }));
}

TEST (MidiEffectPlugins, ArpeggiatorRatesGateAndPlayHead)
{
    EXPECT_EQ (nq::plugins::ArpeggiatorProcessor::rateBeats (6), 2.0);
    EXPECT_EQ (nq::plugins::ArpeggiatorProcessor::rateBeats (2), 1.0 / 3.0);
    // An index past the end gives the same 2 beats as index 6; a negative one gives 1 beat.
    EXPECT_EQ (nq::plugins::ArpeggiatorProcessor::rateBeats (99), 2.0);
    EXPECT_EQ (nq::plugins::ArpeggiatorProcessor::rateBeats (-1), 1.0);

    // no play head: 120 BPM; "1/2" steps are 48000 samples at 48 kHz, gate 5 % lasts 2400
    auto plugin = create (0x4E510203);
    // One sample more than a step, so that the second note-on, at sample 48000, still falls inside
    // the block.
    prepare (*plugin, 48000.0, 48001);
    setPlain (*plugin, "rate", 6.0f);
    setPlain (*plugin, "gate", 5.0f);
    EXPECT_EQ (run (*plugin, noteOn (60), 48001),
               (std::vector<Note> { { 0, 0x90, 60, 100 }, { 2400, 0x80, 60, 0 }, { 48000, 0x90, 60, 100 } }));

    struct Case
    {
        const char* what;
        std::optional<double> bpm;
        double ppq;
        bool playing;
        std::vector<Note> expected;
    };
    // "1/16" steps of 0.25 beat
    const Case cases[] = {
        { "stopped transport: own position at the reported tempo",
          60.0,
          10.1,
          false,
          { { 0, 0x90, 60, 100 }, { 6000, 0x80, 60, 0 }, { 12000, 0x90, 60, 100 } } },
        { "playing: the steps sit on the project grid",
          60.0,
          10.1,
          true,
          { { 0, 0x90, 60, 100 }, { 6000, 0x80, 60, 0 }, { 7200, 0x90, 60, 100 } } },
        { "no reported tempo: 120 BPM",
          std::nullopt,
          0.0,
          false,
          { { 0, 0x90, 60, 100 },
            { 3000, 0x80, 60, 0 },
            { 6000, 0x90, 60, 100 },
            { 9000, 0x80, 60, 0 },
            { 12000, 0x90, 60, 100 } } },
    };
    // At 60 BPM and 48 kHz a beat is 48000 samples, so a step of 0.25 beat is 12000 and its note
    // lasts 6000. While playing from 10.1, the next grid line is 10.25, which is 0.15 beat or 7200
    // samples away; the first note still sounds at sample 0, between two grid lines.
    for (const auto& c : cases)
    {
        auto arp = create (0x4E510203);
        FakePlayHead head;
        juce::AudioPlayHead::PositionInfo info;
        // Without setBpm the reported tempo stays empty, which is what the last case needs.
        if (c.bpm)
            info.setBpm (*c.bpm);
        info.setPpqPosition (c.ppq);
        info.setIsPlaying (c.playing);
        head.info = info;
        arp->setPlayHead (&head);
        prepare (*arp, 48000.0, 12001);
        EXPECT_EQ (run (*arp, noteOn (60), 12001), c.expected) << c.what;
        // The play head is declared after the plug-in and so destroyed before it; clearing the
        // pointer keeps the plug-in from holding a dangling one.
        arp->setPlayHead (nullptr);
    }
}

TEST (MidiEffectPlugins, BlocksAllocateNothingWithEveryKeyHeld)
{
    juce::MidiBuffer input;
    // Spreads the 128 keys over all 16 channels and over the 64 samples of the block, two keys to
    // a sample.
    for (int key = 0; key < 128; ++key)
        input.addEvent (juce::MidiMessage::noteOn (1 + key % 16, key, (juce::uint8)100), key % 64);

    for (const auto id : { 0x4E510201, 0x4E510202, 0x4E510203 })
    {
        auto plugin = create (id);
        prepare (*plugin, 48000.0, 64);
        juce::AudioBuffer<float> audio (2, 64);
        juce::MidiBuffer midi;
        // Reserved before the counter starts, since filling the buffer inside the loop would
        // otherwise be counted as well.
        midi.ensureSize (65536);

        nq::test::AllocationCounter counter;
        for (int block = 0; block < 4; ++block)
        {
            midi.clear();
            // A length of -1 copies all events. No key is released between blocks, so from the
            // second block on each note-on is a re-press.
            midi.addEvents (input, 0, -1, 0);
            plugin->processBlock (audio, midi);
        }
        EXPECT_EQ (counter.allocations(), 0u) << id;
    }
}
