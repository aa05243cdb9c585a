/*
 * Keeps recent short MIDI messages in a time-ordered queue that add() prunes from the front and
 * snapshot() copies from, all under one lock. Times must come in ascending order, since pruning
 * stops at the first event that is new enough.
 */
#include "nq/te/devices/RetrospectiveMidiBuffer.h"

#include <cmath>

namespace nq::te
{
void RetrospectiveMidiBuffer::setLength (double seconds)
{
    std::lock_guard guard (lock);
    // NaN and infinity count as 0, which turns keeping off.
    length = std::isfinite (seconds) ? juce::jmax (0.0, seconds) : 0.0;
    if (length <= 0.0)
        events.clear();
}

double RetrospectiveMidiBuffer::getLengthSeconds() const
{
    std::lock_guard guard (lock);
    return length;
}

void RetrospectiveMidiBuffer::add (const juce::MidiMessage& message, double time)
{
    auto size = message.getRawDataSize();
    if (size <= 0 || size > 3 || message.isSysEx())
        return;
    Event e;
    std::copy (message.getRawData(), message.getRawData() + size, e.message.bytes);
    e.message.size = (juce::uint8)size;
    e.time = time;

    std::lock_guard guard (lock);
    if (length <= 0.0)
        return;
    dropOlderThan (time - length);
    if (events.size() >= maxEvents)
        events.pop_front();
    events.push_back (e);
}

std::vector<RetrospectiveMidiBuffer::Event> RetrospectiveMidiBuffer::snapshot (double now) const
{
    std::lock_guard guard (lock);
    std::vector<Event> result;
    // Pruning happens only when a message arrives, so after a quiet spell outdated events are
    // still queued and must be filtered here.
    for (auto& e : events)
        if (e.time >= now - length && e.time <= now)
            result.push_back (e);
    return result;
}

void RetrospectiveMidiBuffer::dropOlderThan (double time)
{
    while (!events.empty() && events.front().time < time)
        events.pop_front();
}
} // namespace nq::te
