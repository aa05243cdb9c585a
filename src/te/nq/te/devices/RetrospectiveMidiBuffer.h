#pragma once

#include "nq/te/model/InputDeviceMidiQueue.h"

#include <deque>
#include <mutex>
#include <vector>

namespace nq::te
{
/** The last seconds of MIDI an input received, kept whether or not anything records.

    Messages arrive on the port's thread or the message thread (never the audio thread), so a
    short lock guards the list; messages older than the length are dropped as new ones come. */
class RetrospectiveMidiBuffer
{
public:
    struct Event
    {
        InputDeviceMidiQueue::Message message;
        double time = 0.0; // seconds of the high-resolution counter
    };

    /** Keeps `seconds` of MIDI (0: none). */
    void setLength (double seconds);
    double getLengthSeconds() const;

    /** Adds a short message (up to 3 bytes; longer ones are not kept) received at `time` seconds. */
    void add (const juce::MidiMessage&, double time);

    /** The messages of the last length seconds before `now`, oldest first. */
    std::vector<Event> snapshot (double now) const;

    /** Most messages kept, whatever the length (a flood cannot grow it without end). */
    static constexpr size_t maxEvents = 100000;

private:
    mutable std::mutex lock;
    std::deque<Event> events;
    double length = 0.0;

    void dropOlderThan (double time);
};
} // namespace nq::te
