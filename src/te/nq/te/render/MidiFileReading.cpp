#include "nq/te/render/MidiFileReading.h"

#include "nq/te/model/MidiList.h"

#include "nq/midifile/BoundedMidiFile.h"
#include "nq/midifile/FrameTiming.h"

namespace nq::te
{
namespace
{
/** Beats from the file's start for its ticks: a quarter note per ticks-per-quarter, or through
    the caller's tempo map for a file timed in frames. */
struct TickToBeat
{
    double ticksPerQuarter = 0.0; // quarter-note timing
    double ticksPerSecond = 0.0; // frame timing
    const std::function<double (double)>* secondsToBeats = nullptr;

    double operator() (double tick) const
    {
        return ticksPerQuarter > 0.0 ? tick / ticksPerQuarter : (*secondsToBeats) (tick / ticksPerSecond);
    }
};

void addTrackEvents (const juce::MidiMessageSequence& track, const TickToBeat& beatOf, MidiList& list)
{
    bool channelSet = false;
    for (int i = 0; i < track.getNumEvents(); ++i)
    {
        auto* holder = track.getEventPointer (i);
        const auto& m = holder->message;
        auto beat = beatOf (m.getTimeStamp());

        if (m.getChannel() > 0 && !channelSet && !m.isMetaEvent() && !m.isSysEx())
        {
            list.setMidiChannel (m.getChannel());
            channelSet = true;
        }

        if (m.isNoteOn())
        {
            // A note let go at the tick it is struck (a drum hit) lasts one tick, the shortest the file
            // can say; a note never let go sounds to the end of its track.
            const auto tick = m.getTimeStamp();
            const auto offTick =
                holder->noteOffObject != nullptr ? holder->noteOffObject->message.getTimeStamp() : track.getEndTime();
            const auto endBeat = beatOf (std::max (offTick, tick + 1.0));
            list.addNote (m.getNoteNumber(), beat, endBeat - beat, m.getVelocity(), 0, nullptr);
        }
        else if (int type = 0, value = 0, metadata = 0; MidiControllerEvent::describe (m, type, value, metadata))
            list.addControllerEvent (beat, type, value, metadata, nullptr);
        else if (m.isSysEx())
            list.addSysExEvent (m, beat, nullptr);
    }
}
} // namespace

bool readSeparateTracksFromFile (const juce::File& file, juce::OwnedArray<MidiList>& lists,
                                 juce::Array<double>& tempoChangeBeatNumbers, juce::Array<double>& bpms,
                                 juce::Array<int>& numerators, juce::Array<int>& denominators, double& songLength, bool,
                                 const std::function<double (double)>& secondsToBeats)
{
    // Regular files only (a FIFO would block), size and events bounded before the framework reads them.
    auto read = midifile::readMidiFile (file);
    if (!read)
        return false;
    const auto& midiFile = *read;

    const auto timeFormat = midiFile.getTimeFormat();
    TickToBeat beatOf;
    if (midifile::isFrameTiming (timeFormat))
    {
        const auto ticksPerSecond = midifile::frameTicksPerSecond (timeFormat);
        if (!ticksPerSecond || !secondsToBeats)
            return false;
        beatOf.ticksPerSecond = *ticksPerSecond;
        beatOf.secondsToBeats = &secondsToBeats;
    }
    else if (timeFormat == 0)
        return false;
    else
        beatOf.ticksPerQuarter = (double)timeFormat;

    songLength = 0.0;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
    {
        auto track = *midiFile.getTrack (t);
        midifile::pairNotes (track);
        auto list = std::make_unique<MidiList>();
        addTrackEvents (track, beatOf, *list);
        songLength = juce::jmax (songLength, beatOf (track.getEndTime()));
        lists.add (list.release());
    }
    if (beatOf.ticksPerQuarter <= 0.0)
        return true; // frame time: the file's tempo events do not time it
    const auto ticksPerQuarter = beatOf.ticksPerQuarter;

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
