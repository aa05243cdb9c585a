#pragma once

#include <array>
#include <cstdint>

namespace nq::sfz
{
/** One event for the next render. */
struct Event
{
    enum class Type : std::uint8_t
    {
        noteOn,
        noteOff,
        controller,
        pitchWheel,
        allSoundOff
    };

    int delay = 0;
    Type type = Type::noteOn;
    int number = 0; // note or controller
    int value = 0; // velocity, controller value or wheel
};

/** A fixed queue of the events of one block, kept in order of delay (events
    with equal delays in arrival order). Audio thread; never allocates. */
class EventQueue
{
public:
    static constexpr int capacity = 1024;

    /** False when full. */
    bool push (const Event& e) noexcept
    {
        if (count == capacity)
            return false;
        int i = count++;
        while (i > 0 && events[static_cast<std::size_t> (i - 1)].delay > e.delay)
        {
            events[static_cast<std::size_t> (i)] = events[static_cast<std::size_t> (i - 1)];
            --i;
        }
        events[static_cast<std::size_t> (i)] = e;
        return true;
    }

    int lastDelay() const noexcept { return count > 0 ? events[static_cast<std::size_t> (count - 1)].delay : 0; }
    int size() const noexcept { return count; }
    const Event& operator[] (int i) const noexcept { return events[static_cast<std::size_t> (i)]; }
    void clear() noexcept { count = 0; }

private:
    std::array<Event, capacity> events {};
    int count = 0;
};
} // namespace nq::sfz
