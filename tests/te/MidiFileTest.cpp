/*
 * Builds small MIDI files, writes them to temporary files and reads them back with
 * readSeparateTracksFromFile. The tests compare the lists, tempos, time signatures and length that
 * come out with the ticks that went in, and check that files the reader can't use give false and
 * no lists. Each read fills a fresh ReadResult, so nothing is carried over from an earlier one.
 */
#include "nq/te/model/MidiList.h"
#include "nq/te/render/MidiFileReading.h"

#include <gtest/gtest.h>

namespace nq::te
{
namespace
{
// Writes a type 1 file, which keeps its tracks apart. The stream closes on return, so the data is
// on disk before the caller reads it. The caller deletes the file.
juce::File writeMidiFile (const juce::MidiFile& midi)
{
    auto file = juce::File::createTempFile (".mid");
    juce::FileOutputStream out (file);
    EXPECT_TRUE (midi.writeTo (out, 1));
    return file;
}

struct ReadResult
{
    bool ok = false;
    juce::OwnedArray<MidiList> lists;
    juce::Array<double> tempoBeats, bpms;
    juce::Array<int> numerators, denominators;
    double length = 0.0;
};

void read (const juce::File& file, ReadResult& r)
{
    r.ok =
        readSeparateTracksFromFile (file, r.lists, r.tempoBeats, r.bpms, r.numerators, r.denominators, r.length, false);
}
} // namespace

TEST (MidiFileTest, ReadsNotesControllersSysexAndTempoPerTrack)
{
    juce::MidiFile midi;
    // Beats below are ticks divided by 480: tick 240 is beat 0.5 and tick 1920 is beat 4.
    midi.setTicksPerQuarterNote (480);

    juce::MidiMessageSequence conductor;
    // Tempo events hold microseconds per quarter note: 60,000,000 / 600,000 = 100 bpm.
    conductor.addEvent (juce::MidiMessage::tempoMetaEvent (600000), 0); // 100 bpm
    conductor.addEvent (juce::MidiMessage::timeSignatureMetaEvent (6, 8), 0);
    conductor.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 1920); // 120 bpm at beat 4
    midi.addTrack (conductor);

    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (5, 60, (juce::uint8)100), 0);
    notes.addEvent (juce::MidiMessage::noteOff (5, 60), 240);
    notes.addEvent (juce::MidiMessage::noteOn (5, 64, (juce::uint8)80), 960);
    notes.addEvent (juce::MidiMessage::noteOff (5, 64), 1920);
    notes.addEvent (juce::MidiMessage::controllerEvent (5, 64, 127), 480);
    notes.addEvent (juce::MidiMessage::pitchWheel (5, 12000), 600);
    notes.addEvent (juce::MidiMessage::channelPressureChange (5, 33), 720);
    notes.addEvent (juce::MidiMessage::aftertouchChange (5, 64, 44), 1000);
    const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x09, 0x01 };
    notes.addEvent (juce::MidiMessage::createSysExMessage (sysex, (int)sizeof (sysex)), 1200);
    notes.updateMatchedPairs();
    midi.addTrack (notes);

    auto file = writeMidiFile (midi);
    ReadResult r;
    read (file, r);
    file.deleteFile();

    ASSERT_TRUE (r.ok);
    ASSERT_EQ (r.lists.size(), 2);
    // The track with only tempo and time signature still gets a list, so list indices match track
    // indices.
    EXPECT_TRUE (r.lists[0]->getNotes().isEmpty());

    auto& list = *r.lists[1];
    EXPECT_EQ (list.getMidiChannel(), 5);
    auto n = list.getNotes();
    ASSERT_EQ (n.size(), 2);
    EXPECT_EQ (n[0]->getNoteNumber(), 60);
    EXPECT_DOUBLE_EQ (n[0]->getLengthBeats(), 0.5);
    EXPECT_DOUBLE_EQ (n[1]->getStartBeat(), 2.0);
    EXPECT_EQ (n[1]->getVelocity(), 80);

    auto c = list.getControllerEvents();
    // Controllers, pitch wheel and both kinds of pressure share one list in time order: ticks 480,
    // 600, 720 and 1000.
    ASSERT_EQ (c.size(), 4);
    EXPECT_EQ (c[0]->getType(), 64);
    EXPECT_EQ (c[1]->getType(), MidiControllerEvent::pitchWheelType);
    EXPECT_EQ (c[1]->getControllerValue(), 12000);
    EXPECT_EQ (c[2]->getType(), MidiControllerEvent::channelPressureType);
    EXPECT_EQ (c[3]->getType(), MidiControllerEvent::polyAftertouchType);
    // The metadata holds the note the pressure belongs to, here 64; the pressure itself was 44.
    EXPECT_EQ (c[3]->getMetadata(), 64);
    ASSERT_EQ (list.getSysexEvents().size(), 1);
    EXPECT_DOUBLE_EQ (list.getSysexEvents()[0]->getBeatPosition(), 2.5);

    EXPECT_EQ (r.bpms, (juce::Array<double> { 100.0, 120.0 }));
    EXPECT_EQ (r.tempoBeats, (juce::Array<double> { 0.0, 4.0 }));
    EXPECT_EQ (r.numerators, juce::Array<int> { 6 });
    EXPECT_EQ (r.denominators, juce::Array<int> { 8 });
    // Tick 1920 / 480 = 4 beats, where both the last note-off and the second tempo change lie.
    EXPECT_DOUBLE_EQ (r.length, 4.0);
}

TEST (MidiFileTest, TimeSignaturesPastA32ndAreLeftOut)
{
    // Found by fuzzing: a denominator of 2^49 overflowed the shift that makes it.
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (96);
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (6, 8), 0);
    const juce::uint8 huge[] = { 0xFF, 0x58, 0x04, 0x03, 49, 0x18, 0x08 };
    // The message carries its own time, tick 192, which is beat 2 at 96 ticks per beat.
    track.addEvent (juce::MidiMessage (huge, (int)sizeof (huge), 192.0));
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
    track.addEvent (juce::MidiMessage::noteOff (1, 60), 96);
    midi.addTrack (track);
    auto file = writeMidiFile (midi);
    ReadResult r;
    read (file, r);
    file.deleteFile();
    ASSERT_TRUE (r.ok);
    // Leaving out one signature doesn't fail the read: the 6/8 before it is kept.
    EXPECT_EQ (r.numerators, juce::Array<int> { 6 });
    EXPECT_EQ (r.denominators, juce::Array<int> { 8 });
}

TEST (MidiFileTest, UnreadableFilesGiveFalse)
{
    auto text = juce::File::createTempFile (".mid");
    ASSERT_TRUE (text.replaceWithText ("not a midi file"));
    auto truncated = juce::File::createTempFile (".mid");
    ASSERT_TRUE (truncated.replaceWithData ("MThd\0\0\0\6\0\1\0\2\1\xe0MTrk\0\0\1\0", 26));

    juce::MidiFile smpte;
    // Times here count 25 frames a second with 40 parts each, not ticks per beat. The file is
    // written normally, yet the reader must refuse it.
    smpte.setSmpteTimeFormat (25, 40);
    juce::MidiMessageSequence s;
    s.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
    smpte.addTrack (s);
    auto smpteFile = writeMidiFile (smpte);

    // createTempFile only picks an unused name, so the last entry is a file that doesn't exist.
    for (auto& f : { text, truncated, smpteFile, juce::File::createTempFile (".missing") })
    {
        SCOPED_TRACE (f.getFileName());
        ReadResult r;
        read (f, r);
        EXPECT_FALSE (r.ok);
        EXPECT_TRUE (r.lists.isEmpty());
        f.deleteFile();
    }
}
} // namespace nq::te
