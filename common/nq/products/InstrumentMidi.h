#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <limits>

namespace nq::products
{
/**
    How the instruments play a block's MIDI on the audio thread without building a message of a long event:
    the framework's message allocates above eight bytes, and hosts pass system-exclusive messages of any
    length. No instrument plays one; every event they play is a channel message of at most three bytes.
*/
constexpr int longestPlayedEvent = 3;

/** Adds the events of `from` an instrument plays (channel messages) whose samples lie in start .. end - 1
    to `to`, in order; by default every one. Allocates nothing while `to` has room. */
inline void addPlayedEvents (const juce::MidiBuffer& from, juce::MidiBuffer& to,
                             int start = std::numeric_limits<int>::min(), int end = std::numeric_limits<int>::max())
{
    for (const auto event : from)
        if (event.numBytes >= 1 && event.numBytes <= longestPlayedEvent && event.samplePosition >= start &&
            event.samplePosition < end)
            to.addEvent (event.data, event.numBytes, event.samplePosition);
}

/**
    Plays a block's MIDI at the samples it belongs to. In buffer order, renders the stretch up to each
    event's position (clamped to 0 .. length), then hands the event over as a message time-stamped with its
    own position. Events at one position act one after the other with nothing rendered between them; after
    the last one the rest of the block is rendered. Longer events are passed over.

    render (int start, int count) writes samples start .. start + count - 1;
    handle (const juce::MidiMessage&) applies one event.
*/
template <typename Render, typename Handle>
void renderBetweenEvents (const juce::MidiBuffer& events, int length, Render&& render, Handle&& handle) noexcept
{
    length = std::max (length, 0);
    int done = 0;
    for (const auto event : events)
    {
        const int at = std::clamp (event.samplePosition, 0, length);
        if (at > done)
        {
            render (done, at - done);
            done = at;
        }
        if (event.numBytes >= 1 && event.numBytes <= longestPlayedEvent)
            handle (juce::MidiMessage (event.data, event.numBytes, (double)event.samplePosition));
    }
    if (length > done)
        render (done, length - done);
}
} // namespace nq::products
