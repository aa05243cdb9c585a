#include "nq/te/model/MidiList.h"

#include "nq/core/GuardedRead.h"

namespace nq::te
{
namespace
{
void addTrackEvents (const juce::MidiMessageSequence& track, double ticksPerQuarter, MidiList& list)
{
    bool channelSet = false;
    for (int i = 0; i < track.getNumEvents(); ++i)
    {
        auto* holder = track.getEventPointer (i);
        const auto& m = holder->message;
        auto beat = m.getTimeStamp() / ticksPerQuarter;

        if (m.getChannel() > 0 && !channelSet && !m.isMetaEvent() && !m.isSysEx())
        {
            list.setMidiChannel (m.getChannel());
            channelSet = true;
        }

        if (m.isNoteOn())
        {
            // a note without its note-off lasts until its next event at most a beat later
            auto endTick = holder->noteOffObject != nullptr ? holder->noteOffObject->message.getTimeStamp() : m.getTimeStamp() + ticksPerQuarter;
            list.addNote (m.getNoteNumber(), beat, (endTick - m.getTimeStamp()) / ticksPerQuarter, m.getVelocity(), 0, nullptr);
        }
        else if (int type = 0, value = 0, metadata = 0; MidiControllerEvent::describe (m, type, value, metadata))
            list.addControllerEvent (beat, type, value, metadata, nullptr);
        else if (m.isSysEx())
            list.addSysExEvent (m, beat, nullptr);
    }
}
} // namespace

bool MidiList::readSeparateTracksFromFile (const juce::File& file, juce::OwnedArray<MidiList>& lists,
                                           juce::Array<double>& tempoChangeBeatNumbers, juce::Array<double>& bpms,
                                           juce::Array<int>& numerators, juce::Array<int>& denominators,
                                           double& songLength, bool)
{
    // Regular files only (a FIFO would block), bounded before reading.
    auto bytes = core::readRegularFile (file.getFullPathName().toStdString(), maxMidiFileSize, "MIDI file");
    if (!bytes)
        return false;

    juce::MemoryInputStream in (bytes->data(), bytes->size(), false);
    juce::MidiFile midiFile;
    if (!midiFile.readFrom (in, true))
        return false;

    auto timeFormat = midiFile.getTimeFormat();
    if (timeFormat <= 0)
        return false; // SMPTE time has no beats
    auto ticksPerQuarter = (double)timeFormat;

    songLength = 0.0;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
    {
        auto track = *midiFile.getTrack (t);
        track.updateMatchedPairs();
        auto list = std::make_unique<MidiList>();
        addTrackEvents (track, ticksPerQuarter, *list);
        songLength = juce::jmax (songLength, track.getEndTime() / ticksPerQuarter);
        lists.add (list.release());
    }

    juce::MidiMessageSequence tempos, signatures;
    midiFile.findAllTempoEvents (tempos);
    midiFile.findAllTimeSigEvents (signatures);

    for (auto* e : tempos)
        if (auto secondsPerQuarter = e->message.getTempoSecondsPerQuarterNote(); secondsPerQuarter > 0.0)
        {
            tempoChangeBeatNumbers.add (e->message.getTimeStamp() / ticksPerQuarter);
            bpms.add (60.0 / secondsPerQuarter);
        }

    for (auto* e : signatures)
    {
        // A denominator past 2^5 (a 32nd) would overflow the shift that makes it: such a change is left out.
        if (e->message.getMetaEventLength() < 2 || e->message.getMetaEventData()[1] > 5)
            continue;
        int num = 4, den = 4;
        e->message.getTimeSignatureInfo (num, den);
        numerators.add (num);
        denominators.add (den);
    }
    return true;
}
} // namespace nq::te
