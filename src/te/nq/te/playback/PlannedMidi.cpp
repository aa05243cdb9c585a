/*
 * Plays a sorted event list into blocks while one bit per channel and key records which notes are
 * on. Rendering first settles the notes left from before (all ended at a stop or jump, some after
 * a plan change), then copies the block's events and updates the bits. A note-off goes out only
 * for a key whose bit is set. The separate note list tells which notes span a position, which the
 * events alone do not show.
 */
#include "nq/te/playback/PlannedMidi.h"

#include <algorithm>

namespace nq::te
{
void PlannedMidi::add (std::vector<PlannedMidiEvent> newEvents, std::vector<PlannedNote> newNotes)
{
    events.insert (events.end(), std::make_move_iterator (newEvents.begin()),
                   std::make_move_iterator (newEvents.end()));
    notes.insert (notes.end(), newNotes.begin(), newNotes.end());
    std::stable_sort (events.begin(), events.end(),
                      [] (const PlannedMidiEvent& a, const PlannedMidiEvent& b)
                      {
                          if (a.time != b.time)
                              return a.time < b.time;
                          // A note repeated without a gap has its off and the next on at one
                          // sample; were the on first, the off would silence the new note.
                          return a.message.isNoteOff() && !b.message.isNoteOff();
                      });
}

bool PlannedMidi::isPlayedAt (int channel, int note, juce::int64 time) const noexcept
{
    // Both ends are excluded: a note from 1000 to 2000 counts at 1500 but not at 1000, where its
    // own note-on is still to come from the events.
    for (auto& n : notes)
        if (n.channel == channel && n.noteNumber == note && n.start < time && time < n.end)
            return true;
    return false;
}

void PlannedMidi::endSoundingNotes (juce::MidiBuffer& out, bool keepThoseStillPlayingAt, juce::int64 time) noexcept
{
    if (sounding.none())
        return;
    for (int channel = 1; channel <= 16; ++channel)
        for (int note = 0; note < 128; ++note)
        {
            auto index = indexOf (channel, note);
            if (!sounding.test (index) || (keepThoseStillPlayingAt && isPlayedAt (channel, note, time)))
                continue;
            out.addEvent (juce::MidiMessage::noteOff (channel, note), 0);
            sounding.reset (index);
        }
}

void PlannedMidi::takeOverSoundingNotes (const PlannedMidi& previous) noexcept
{
    sounding = previous.sounding;
    reconcilePending = sounding.any();
}

void PlannedMidi::render (juce::MidiBuffer& out, juce::int64 timelineStart, int numSamples, bool playing,
                          bool contiguous) noexcept
{
    if (!playing)
    {
        reconcilePending = false;
        endSoundingNotes (out, false, timelineStart);
        return;
    }

    if (!contiguous)
    {
        reconcilePending = false;
        // Must come before the restarts below, because events at the same position keep their
        // order of insertion: a key held on both sides of the jump gets its off, then its on.
        endSoundingNotes (out, false, timelineStart);
        for (auto& n : notes)
            if (n.start < timelineStart && timelineStart < n.end)
            {
                out.addEvent (juce::MidiMessage::noteOn (n.channel, n.noteNumber, n.velocity), 0);
                sounding.set (indexOf (n.channel, n.noteNumber));
            }
    }
    else if (reconcilePending)
    {
        reconcilePending = false;
        endSoundingNotes (out, true, timelineStart);
    }

    auto end = timelineStart + numSamples;
    auto first = std::lower_bound (events.begin(), events.end(), timelineStart,
                                   [] (const PlannedMidiEvent& e, juce::int64 t) { return e.time < t; });
    for (auto it = first; it != events.end() && it->time < end; ++it)
    {
        auto& m = it->message;
        if (m.isNoteOn())
            sounding.set (indexOf (m.getChannel(), m.getNoteNumber()));
        else if (m.isNoteOff())
        {
            auto index = indexOf (m.getChannel(), m.getNoteNumber());
            if (!sounding.test (index))
                continue; // ended already, at a jump or by a new plan
            sounding.reset (index);
        }
        out.addEvent (m, (int)(it->time - timelineStart));
    }
}
} // namespace nq::te
