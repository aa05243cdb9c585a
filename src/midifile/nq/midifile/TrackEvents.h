#pragma once

#include <cstddef>
#include <cstdint>

namespace nq::midifile
{
/** Where one event of a track chunk lies, as the reader frames it: positions in the file's bytes. A length or
    the data may claim bytes past the chunk's end; the walk stops there. */
struct TrackEvent
{
    std::size_t delta = 0, deltaBytes = 0; ///< the delta time, one to four bytes
    std::uint8_t status = 0; ///< the event's own status, or the running one it repeats
    bool ownStatus = false; ///< whether the status byte stands in the event
    std::size_t type = 0; ///< a meta event's type byte (status 0xff only)
    std::size_t length = 0, lengthBytes = 0; ///< a meta or system-exclusive event's length; no bytes for others
    std::size_t data = 0, end = 0; ///< the event's data bytes [data, end)
};

/** Walks the events of the track chunk body [begin, end) of data as the reader counts them: a delta time of
    up to four bytes, the event's status or the running one (an event with neither ends the walk, as does a
    delta time with nothing after it), then a meta event's type and length, a system-exclusive event's
    length, or a channel event's one or two data bytes. Calls visit (const TrackEvent&) for each event; a
    visit returning false stops the walk. Reads nothing at or past end; allocates nothing. */
template <typename Visit>
void walkTrackEvents (const std::uint8_t* data, std::size_t begin, std::size_t end, Visit&& visit)
{
    const auto readLength = [data, end] (std::size_t& p)
    {
        std::size_t value = 0;
        for (int k = 0; k < 4 && p < end; ++k)
        {
            const std::uint8_t b = data[p++];
            value = (value << 7) | (b & 0x7fu);
            if (b < 0x80)
                break;
        }
        return value;
    };
    std::uint8_t running = 0;
    for (std::size_t p = begin; p < end;)
    {
        TrackEvent event;
        event.delta = p;
        readLength (p);
        event.deltaBytes = p - event.delta;
        if (p >= end)
            return;
        event.status = data[p];
        event.ownStatus = event.status >= 0x80;
        if (event.ownStatus)
            ++p;
        else if (running == 0)
            return;
        else
            event.status = running;
        if (event.status == 0xff)
            event.type = p++;
        if (event.status == 0xff || event.status == 0xf0 || event.status == 0xf7)
        {
            event.length = p;
            const auto length = readLength (p);
            event.lengthBytes = p - event.length;
            event.data = p;
            event.end = p + length;
        }
        else
        {
            running = event.status;
            event.data = p;
            event.end = p + ((event.status & 0xe0) == 0xc0 ? 1 : 2);
        }
        p = event.end;
        if (!visit (static_cast<const TrackEvent&> (event)))
            return;
    }
}
} // namespace nq::midifile
