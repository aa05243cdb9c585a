/*
 * Tests the note logic of the Transposer, ChordGenerator and Arpeggiator directly, without a
 * plug-in around it. Input is written as a list of events, bufferOf makes a MIDI buffer of it,
 * process rewrites that buffer in place, and eventsOf turns it back into a list to compare with
 * the expected one. The processors remember held and sounding notes from block to block, so the
 * blocks of a case run in order through one object, and each case gets a new one. prepare comes
 * before the first process call.
 */
#include "nq/plugins/midi/Arpeggiator.h"
#include "nq/plugins/midi/ChordGenerator.h"
#include "nq/plugins/midi/Transposer.h"
#include "nq/test/AllocationCounter.h"

#include <gtest/gtest.h>

using namespace nq::plugins::midi;

namespace
{
/** One event as the tests write and compare it: sample, status byte, data 1, data 2. */
struct Event
{
    int at, status, data1, data2;
    bool operator== (const Event&) const = default;
};

std::ostream& operator<< (std::ostream& os, const Event& e)
{
    return os << "{" << e.at << ", 0x" << std::hex << e.status << std::dec << ", " << e.data1 << ", " << e.data2 << "}";
}

// The digit in each name is the MIDI channel, which the low four bits of the status byte hold
// counted from 0: 0x91 is a note-on on channel 2.
constexpr int on1 = 0x90, off1 = 0x80, on2 = 0x91, off2 = 0x81, cc1 = 0xB0;

juce::MidiBuffer bufferOf (const std::vector<Event>& events)
{
    juce::MidiBuffer midi;
    // Writes three bytes per event. Events at the same sample keep the order of the list, since
    // the buffer puts a new event after those already at its position; several cases depend on
    // that order.
    for (const auto& e : events)
    {
        const juce::uint8 bytes[] { (juce::uint8)e.status, (juce::uint8)e.data1, (juce::uint8)e.data2 };
        midi.addEvent (bytes, 3, e.at);
    }
    return midi;
}

// A byte the message does not have reads as -1, so a shorter message cannot pass for a three-byte
// event.
std::vector<Event> eventsOf (const juce::MidiBuffer& midi)
{
    std::vector<Event> events;
    for (const auto meta : midi)
        events.push_back ({ meta.samplePosition, meta.data[0], meta.numBytes > 1 ? meta.data[1] : -1,
                            meta.numBytes > 2 ? meta.data[2] : -1 });
    return events;
}

/** Blocks of a running test: each entry is what goes in and what must come out. */
struct Block
{
    // Sample positions count from the start of this block, not from the start of the case.
    std::vector<Event> in;
    std::vector<Event> out;
};
} // namespace

TEST (Transposer, RewritesNotesAndEndsWhatEachNoteOnStarted)
{
    struct Case
    {
        const char* what;
        int semitones, velocityShift;
        std::vector<Block> blocks; // all at the same settings unless the case changes them between blocks
    };
    // With a shift of 5 and 64 more velocity, note 60 becomes 65 and velocity 100 becomes 164,
    // held at 127. The lower limit is 1 and not 0, because a note-on of velocity 0 means a
    // note-off. Note 110 up 24 would be 134, above 127, so neither its note-on nor its note-off is
    // written, while 50 comes out as 74. In the last case the release on channel 2 leaves the same
    // key on channel 1 sounding.
    const Case cases[] = {
        { "shift and velocity clamp up",
          5,
          64,
          { { { { 3, on1, 60, 100 }, { 9, off1, 60, 64 } }, { { 3, on1, 65, 127 }, { 9, off1, 65, 0 } } } } },
        { "velocity clamps at 1", 0, -64, { { { { 0, on1, 60, 10 } }, { { 0, on1, 60, 1 } } } } },
        { "note out of range is dropped with its note-off",
          24,
          0,
          { { { { 0, on1, 110, 90 }, { 1, on1, 50, 90 }, { 5, off1, 110, 0 }, { 6, off1, 50, 0 } },
              { { 1, on1, 74, 90 }, { 6, off1, 74, 0 } } } } },
        { "note-on of velocity 0 ends the transposed note",
          2,
          0,
          { { { { 0, on1, 60, 80 }, { 4, on1, 60, 0 } }, { { 0, on1, 62, 80 }, { 4, off1, 62, 0 } } } } },
        { "unknown note-off and other events",
          1,
          0,
          { { { { 0, off1, 70, 0 }, { 2, cc1, 7, 100 } }, { { 2, cc1, 7, 100 } } } } },
        { "channels are separate keys",
          3,
          0,
          { { { { 0, on1, 60, 80 }, { 0, on2, 60, 70 }, { 3, off2, 60, 0 } },
              { { 0, on1, 63, 80 }, { 0, on2, 63, 70 }, { 3, off2, 63, 0 } } } } },
    };

    for (const auto& c : cases)
    {
        // A new object for each case, so that notes left held by one case cannot change the next.
        Transposer transposer;
        transposer.prepare();
        for (const auto& block : c.blocks)
        {
            auto midi = bufferOf (block.in);
            transposer.process (midi, c.semitones, c.velocityShift);
            EXPECT_EQ (eventsOf (midi), block.out) << c.what;
        }
    }
}

/** Runs blocks through a processor and compares every output, block by block. */
template <typename Run>
void expectBlocks (const char* what, const std::vector<Block>& blocks, Run&& run)
{
    // Some cases leave notes sounding at the end of a block for the next one to release, so the
    // blocks must run in order. The index goes to the callback to let it pick the settings of that
    // block.
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        auto midi = bufferOf (blocks[i].in);
        run (midi, i);
        EXPECT_EQ (eventsOf (midi), blocks[i].out) << what << ", block " << i;
    }
}

TEST (Transposer, ShiftChangesWhileHeldEndTheStartedNotesAndRepressesEndTheFirst)
{
    struct Case
    {
        const char* what;
        // Indexed by the block number, so it needs at least as many entries as blocks.
        std::vector<int> shifts; // one per block
        std::vector<Block> blocks;
    };
    // A release follows the note that was started, not the current shift: 60 went out as 67, so
    // its note-off is 67 even though the shift is now -5. On a re-press with shift 2 the old 67
    // ends first, at the same sample, and then 62 starts; without that note-off 67 would hang,
    // since the later release ends 62. With an unchanged shift the same output note is struck
    // again and one note-off ends it.
    const Case cases[] = {
        { "release after a shift change",
          { 7, -5 },
          { { { { 0, on1, 60, 100 } }, { { 0, on1, 67, 100 } } },
            { { { 5, off1, 60, 0 } }, { { 5, off1, 67, 0 } } } } },
        { "re-press with another shift ends the first note",
          { 7, 2 },
          { { { { 0, on1, 60, 100 } }, { { 0, on1, 67, 100 } } },
            { { { 4, on1, 60, 90 }, { 8, off1, 60, 0 } },
              { { 4, off1, 67, 0 }, { 4, on1, 62, 90 }, { 8, off1, 62, 0 } } } } },
        { "re-press with the same shift writes only the note-on",
          { 2 },
          { { { { 0, on1, 60, 100 }, { 1, on1, 60, 90 }, { 2, off1, 60, 0 } },
              { { 0, on1, 62, 100 }, { 1, on1, 62, 90 }, { 2, off1, 62, 0 } } } } },
    };

    for (const auto& c : cases)
    {
        Transposer transposer;
        transposer.prepare();
        expectBlocks (c.what, c.blocks,
                      [&] (juce::MidiBuffer& midi, size_t i) { transposer.process (midi, c.shifts[i], 0); });
    }
}

TEST (MidiNoteProcessors, ResetEndsSoundingNotesAtTheStartOfTheNextBlock)
{
    Transposer transposer;
    transposer.prepare();
    auto midi = bufferOf ({ { 0, on1, 60, 100 }, { 0, on2, 40, 100 } });
    transposer.process (midi, 12, 0);
    // Writes no MIDI itself, as it has no buffer; the note-offs for 72 and 52 wait for the next
    // process call.
    transposer.reset();
    midi = bufferOf ({ { 3, on1, 50, 80 }, { 4, off1, 60, 0 } });
    // The shift is 0 by now, yet the note-offs name 72 and 52, the notes that were really started,
    // each on its own channel.
    transposer.process (midi, 0, 0);
    EXPECT_EQ (eventsOf (midi), (std::vector<Event> { { 0, off1, 72, 0 }, { 0, off2, 52, 0 }, { 3, on1, 50, 80 } }))
        << "the reset note-offs come first; the stale release finds no entry";
    midi = bufferOf ({});
    transposer.process (midi, 0, 0);
    EXPECT_TRUE (midi.isEmpty()) << "written once only";

    ChordGenerator chords;
    chords.prepare();
    midi = bufferOf ({ { 0, on1, 60, 100 } });
    chords.process (midi, ChordGenerator::major);
    // The note-offs cover all three notes of the chord and must come ahead of the controller at
    // sample 2.
    chords.reset();
    midi = bufferOf ({ { 2, cc1, 64, 127 } });
    chords.process (midi, ChordGenerator::major);
    EXPECT_EQ (eventsOf (midi), (std::vector<Event> {
                                    { 0, off1, 60, 0 }, { 0, off1, 64, 0 }, { 0, off1, 67, 0 }, { 2, cc1, 64, 127 } }));

    Arpeggiator arp;
    arp.prepare (48000.0);
    midi = bufferOf ({ { 0, on2, 60, 100 } });
    // The block is too short to reach the end of the note, so the note is still sounding when
    // prepare is called again.
    arp.process (midi, 100, 120.0, 0.0, {});
    ASSERT_EQ (eventsOf (midi), (std::vector<Event> { { 0, on2, 60, 100 } }));
    // Forgets the held key but keeps the pending note-off. Were that dropped too, the note would
    // sound on for good.
    arp.prepare (44100.0); // a re-prepare during playback
    midi = bufferOf ({});
    arp.process (midi, 10, 120.0, std::nullopt, {});
    EXPECT_EQ (eventsOf (midi), (std::vector<Event> { { 0, off2, 60, 0 } }))
        << "no keys held any more: only the pending note-off";
}

TEST (ChordGenerator, PlaysTheKindsIntervalsAndEndsExactlyWhatItStarted)
{
    struct Case
    {
        const char* what;
        // Plain integers, cast to Kind when used, so that a case can pass a value such as 42 that
        // names no chord.
        std::vector<int> kinds; // one per block
        std::vector<Block> blocks;
    };
    // Notes are the key plus the intervals of the kind: Maj7 on 120 gives 120, 124, 127 and 131,
    // and the last is left out because it exceeds 127. Releases use the notes stored at the
    // note-on, so a chord begun as kind 0 ends as 60, 64, 67 even when kind 4 is set. A re-press
    // from kind 0 to kind 1 goes from 60, 64, 67 to 60, 63, 67, and just 64 gets a note-off, since
    // the other two are struck again.
    const Case cases[] = {
        { "Maj7 near the top leaves out notes above 127",
          { 3 },
          { { { { 1, on1, 120, 90 }, { 6, off1, 120, 0 } },
              { { 1, on1, 120, 90 },
                { 1, on1, 124, 90 },
                { 1, on1, 127, 90 },
                { 6, off1, 120, 0 },
                { 6, off1, 124, 0 },
                { 6, off1, 127, 0 } } } } },
        { "Octave at the input position and velocity",
          { 7 },
          { { { { 5, on1, 60, 90 } }, { { 5, on1, 60, 90 }, { 5, on1, 72, 90 } } } } },
        { "a kind change while held ends the first chord",
          { 0, 4 },
          { { { { 0, on1, 60, 100 } }, { { 0, on1, 60, 100 }, { 0, on1, 64, 100 }, { 0, on1, 67, 100 } } },
            { { { 9, off1, 60, 0 } }, { { 9, off1, 60, 0 }, { 9, off1, 64, 0 }, { 9, off1, 67, 0 } } } } },
        { "an unknown kind plays the note alone", { 42 }, { { { { 0, on1, 60, 100 } }, { { 0, on1, 60, 100 } } } } },
        { "unknown note-off dropped, controllers kept",
          { 0 },
          { { { { 0, off1, 61, 0 }, { 1, cc1, 1, 5 } }, { { 1, cc1, 1, 5 } } } } },
        { "re-press with another kind ends the notes it does not send again",
          { 0, 1 },
          { { { { 0, on1, 60, 100 } }, { { 0, on1, 60, 100 }, { 0, on1, 64, 100 }, { 0, on1, 67, 100 } } },
            { { { 3, on1, 60, 80 } },
              { { 3, off1, 64, 0 }, { 3, on1, 60, 80 }, { 3, on1, 63, 80 }, { 3, on1, 67, 80 } } } } },
        { "re-press with the same kind writes only the note-ons",
          { 6 },
          { { { { 0, on1, 40, 100 }, { 2, on1, 40, 100 } },
              { { 0, on1, 40, 100 },
                { 0, on1, 47, 100 },
                { 0, on1, 52, 100 },
                { 2, on1, 40, 100 },
                { 2, on1, 47, 100 },
                { 2, on1, 52, 100 } } } } },
    };

    for (const auto& c : cases)
    {
        ChordGenerator chords;
        chords.prepare();
        expectBlocks (c.what, c.blocks,
                      [&] (juce::MidiBuffer& midi, size_t i)
                      { chords.process (midi, (ChordGenerator::Kind)c.kinds[i]); });
    }

    // Intervals are semitones above the key and start with 0, the key itself.
    EXPECT_EQ (ChordGenerator::intervals (ChordGenerator::dom7), (std::vector<int> { 0, 4, 7, 10 }));
    EXPECT_EQ (ChordGenerator::kindNames().size(), 8);
}

TEST (Arpeggiator, PatternFollowsModeAndOctaves)
{
    struct Case
    {
        int mode, octaves;
        std::vector<int> keys, expected;
    };
    // Mode 0 sorts the keys upwards, mode 1 downwards, and mode 4 keeps the order in which they
    // were pressed; mode 3 gives the same list as mode 0. Mode 2 climbs and comes back without
    // repeating its top and bottom notes, as the cycle starts again at the bottom: after 79 come
    // 76, 72, 67, 64. Key 120 over three octaves stays alone because 132 and 144 lie above 127.
    // With 0 octaves the keys still play once, and a key pressed twice is listed twice.
    const Case cases[] = {
        { 0, 2, { 64, 60, 67 }, { 60, 64, 67, 72, 76, 79 } },
        { 1, 2, { 64, 60, 67 }, { 79, 76, 72, 67, 64, 60 } },
        { 2, 2, { 64, 60, 67 }, { 60, 64, 67, 72, 76, 79, 76, 72, 67, 64 } },
        { 4, 2, { 64, 60, 67 }, { 64, 60, 67, 76, 72, 79 } },
        { 3, 2, { 64, 60, 67 }, { 60, 64, 67, 72, 76, 79 } },
        { 2, 1, { 60, 67 }, { 60, 67 } },
        { 0, 3, { 120 }, { 120 } },
        { 0, 0, { 62, 62 }, { 62, 62 } },
    };
    for (const auto& c : cases)
    {
        Arpeggiator arp;
        arp.prepare (48000.0);
        juce::MidiBuffer midi;
        for (const auto key : c.keys)
            midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8)100), 0);
        // One sample is enough to take in the note-ons, all at position 0, before the pattern is
        // read. The settings are step length in beats, mode, octaves and gate as a share of the
        // step.
        arp.process (midi, 1, 120.0, std::nullopt, { 0.25, c.mode, c.octaves, 0.5 });
        EXPECT_EQ (arp.pattern ({ 0.25, c.mode, c.octaves, 0.5 }), c.expected)
            << "mode " << c.mode << ", octaves " << c.octaves;
    }
}

TEST (Arpeggiator, StepsOnTheBeatGridWithGatedNotes)
{
    Arpeggiator arp;
    arp.prepare (48000.0);
    const Arpeggiator::Settings upDown { 0.25, 2, 1, 0.5 };

    // 120 BPM at 48 kHz: 6000-sample steps, 3000-sample notes; two keys alternate low, high
    auto midi = bufferOf ({ { 0, on1, 67, 90 }, { 0, on1, 60, 100 } });
    // The keys go in with 67 first, but the pattern starts from the lower one; each note has the
    // velocity its own key was pressed with.
    arp.process (midi, 18000, 120.0, 0.0, upDown);
    EXPECT_EQ (eventsOf (midi), (std::vector<Event> { { 0, on1, 60, 100 },
                                                      { 3000, off1, 60, 0 },
                                                      { 6000, on1, 67, 90 },
                                                      { 9000, off1, 67, 0 },
                                                      { 12000, on1, 60, 100 },
                                                      { 15000, off1, 60, 0 } }));
    // A beat is 24000 samples here, so 18000 samples move the position by 0.75.
    EXPECT_NEAR (arp.getPosition(), 0.75, 1.0e-9);

    // released keys: no new step note; without a play head the position runs on
    midi = bufferOf ({ { 0, off1, 60, 0 }, { 0, off1, 67, 0 } });
    // No position is passed, so the count goes on from 0.75, and 6000 samples bring it to 1.0. The
    // last note already ended at sample 15000 of the block before, so there is no note-off left to
    // write.
    arp.process (midi, 6000, 120.0, std::nullopt, upDown);
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_NEAR (arp.getPosition(), 1.0, 1.0e-9);

    // a key pressed twice plays twice per cycle; one release removes both
    midi = bufferOf ({ { 0, on1, 50, 70 }, { 0, on1, 50, 80 }, { 0, on1, 55, 60 } });
    // Two steps fit in the block, and both play 50, which the pattern lists twice. Both have
    // velocity 80, that of the later press. Position 2.0 is step 8 of the grid, but the output
    // starts with the first entry of the pattern and not with entry 8 mod 3, which would be 55.
    arp.process (midi, 12000, 120.0, 2.0, { 0.25, 0, 1, 0.5 });
    EXPECT_EQ (eventsOf (midi),
               (std::vector<Event> {
                   { 0, on1, 50, 80 }, { 3000, off1, 50, 0 }, { 6000, on1, 50, 80 }, { 9000, off1, 50, 0 } }));
    EXPECT_EQ (arp.pattern ({}), (std::vector<int> { 50, 50, 55 }));
    midi = bufferOf ({ { 0, off1, 50, 0 } });
    arp.process (midi, 1, 120.0, std::nullopt, {});
    EXPECT_EQ (arp.pattern ({}), (std::vector<int> { 55 }));
}

TEST (Arpeggiator, TempoPositionAndGateLimits)
{
    struct Case
    {
        const char* what;
        double bpm;
        std::optional<double> ppq;
        Arpeggiator::Settings settings;
        int numSamples;
        std::vector<Event> out;
    };
    // Position 3.9999999999 divided by 0.25 is just under 16 and is taken as step 16, so the note
    // starts at once. At 1 BPM a beat is 2880000 samples, and 0.03125 of it is 90000. With gate 1
    // the end of a note and the start of the next share a sample; the note-off has to go first, or
    // it would cut the new note of the same pitch.
    const Case cases[] = {
        { "ppq just below a boundary counts as on it",
          120.0,
          3.9999999999,
          { 0.25, 0, 1, 0.5 },
          1,
          { { 0, on1, 60, 100 } } },
        { "1/2 note steps are 48000 samples at 120 BPM",
          120.0,
          0.0,
          { 2.0, 0, 1, 0.05 },
          48001,
          { { 0, on1, 60, 100 }, { 2400, off1, 60, 0 }, { 48000, on1, 60, 100 } } },
        { "0 BPM counts as 1 BPM",
          0.0,
          0.0,
          { 0.03125, 0, 1, 1.0 },
          90001,
          { { 0, on1, 60, 100 }, { 90000, off1, 60, 0 }, { 90000, on1, 60, 100 } } },
        { "gate 1: the note-off comes before the next note-on",
          120.0,
          0.0,
          { 0.25, 0, 1, 1.0 },
          6001,
          { { 0, on1, 60, 100 }, { 6000, off1, 60, 0 }, { 6000, on1, 60, 100 } } },
    };
    for (const auto& c : cases)
    {
        Arpeggiator arp;
        arp.prepare (48000.0);
        auto midi = bufferOf ({ { 0, on1, 60, 100 } });
        arp.process (midi, c.numSamples, c.bpm, c.ppq, c.settings);
        EXPECT_EQ (eventsOf (midi), c.out) << c.what;
    }

    // ppq 3.9999999999 is step 16: a following block at 4.0 starts nothing new
    Arpeggiator arp;
    arp.prepare (48000.0);
    auto midi = bufferOf ({ { 0, on1, 60, 100 } });
    // Plays step 16 slightly early. Position 4.0 in the next block is that same step, which must
    // not start a second time.
    arp.process (midi, 1, 120.0, 3.9999999999, {});
    midi = bufferOf ({});
    arp.process (midi, 1, 120.0, 4.0, {});
    EXPECT_TRUE (midi.isEmpty());

    // a block of 0 samples writes nothing and takes the play-head position
    midi = bufferOf ({ { 0, on1, 62, 100 } });
    // Hosts may send empty blocks. The position is compared exactly afterwards, because no samples
    // are added to it.
    arp.process (midi, 0, 120.0, 7.5, {});
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_EQ (arp.getPosition(), 7.5);

    // events at or after the block's end do not reach the output
    midi = bufferOf ({ { 3, cc1, 1, 1 }, { 10, cc1, 1, 2 } });
    // The block covers samples 0 to 9, so the controller at 3 stays and the one at 10 is left out.
    arp.process (midi, 10, 120.0, std::nullopt, {});
    const auto out = eventsOf (midi);
    // Counts controllers alone, because notes of the arpeggio may stand in the same buffer.
    EXPECT_EQ (std::count_if (out.begin(), out.end(), [] (const Event& e) { return e.status == cc1; }), 1);
    EXPECT_NE (std::find (out.begin(), out.end(), Event { 3, cc1, 1, 1 }), out.end());
}

TEST (MidiNoteProcessors, PlayingAllocatesNothingAfterPrepare)
{
    Transposer transposer;
    ChordGenerator chords;
    Arpeggiator arp;
    // Storage is reserved here, ahead of the counter, with the same size as the buffer used below.
    transposer.prepare (65536);
    chords.prepare (65536);
    arp.prepare (48000.0, 65536);

    juce::MidiBuffer input, midi;
    for (int key = 0; key < 128; ++key)
        input.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8)100), key % 64);
    midi.ensureSize (65536);

    // Takes the callable as it is, not as a std::function, which might allocate while the counter
    // runs. Each round presses all 128 keys again without a release, so re-presses are covered
    // too.
    const auto run = [&] (auto&& process)
    {
        for (int block = 0; block < 3; ++block)
        {
            midi.clear();
            midi.addEvents (input, 0, -1, 0);
            process();
        }
    };

    // Starts after all set-up, so that only the three runs below are counted.
    nq::test::AllocationCounter counter;
    run ([&] { transposer.process (midi, 5, 0); });
    run ([&] { chords.process (midi, ChordGenerator::maj7); });
    run ([&] { arp.process (midi, 64, 120.0, std::nullopt, { 0.03125, 2, 4, 0.5 }); });
    EXPECT_EQ (counter.allocations(), 0u);
}
