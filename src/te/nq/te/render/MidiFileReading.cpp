#include "nq/te/model/MidiList.h"

#include "nq/midifile/BoundedMidiFile.h"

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
    // Regular files only (a FIFO would block), size and events bounded before the framework reads them.
    auto read = midifile::readMidiFile (file);
    if (!read)
        return false;
    const auto& midiFile = *read;

    auto timeFormat = midiFile.getTimeFormat();
    if (timeFormat <= 0)
        return false; // SMPTE time has no beats
    auto ticksPerQuarter = (double)timeFormat;

    songLength = 0.0;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
    {
        auto track = *midiFile.getTrack (t);
        midifile::pairNotes (track);
        auto list = std::make_unique<MidiList>();
        addTrackEvents (track, ticksPerQuarter, *list);
        songLength = juce::jmax (songLength, track.getEndTime() / ticksPerQuarter);
        lists.add (list.release());
    }

    for (const auto* tempo : midifile::eventsOfKind (midiFile, &juce::MidiMessage::isTempoMetaEvent))
        if (auto secondsPerQuarter = tempo->getTempoSecondsPerQuarterNote(); secondsPerQuarter > 0.0)
        {
            tempoChangeBeatNumbers.add (tempo->getTimeStamp() / ticksPerQuarter);
            bpms.add (60.0 / secondsPerQuarter);
        }

    for (const auto* signature : midifile::eventsOfKind (midiFile, &juce::MidiMessage::isTimeSignatureMetaEvent))
    {
        // A denominator past 2^5 (a 32nd) would overflow the shift that makes it: such a change is left out.
        if (signature->getMetaEventLength() < 2 || signature->getMetaEventData()[1] > 5)
            continue;
        int num = 4, den = 4;
        signature->getTimeSignatureInfo (num, den);
        numerators.add (num);
        denominators.add (den);
    }
    return true;
}
} // namespace nq::te
