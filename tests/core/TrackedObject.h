#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace nq::test
{
/** An object that knows whether it is whole: its payload follows from its generation, and its
    destructor wipes the payload and the stamp, so a reader of a freed or half-made copy sees it
    (and a sanitizer sees the race). Counts how many live. */
class TrackedObject
{
public:
    TrackedObject (std::uint64_t generationToCarry, std::atomic<int>& aliveCount) : generation (generationToCarry), alive (aliveCount)
    {
        for (std::size_t i = 0; i < payload.size(); ++i)
            payload[i] = generation * 2654435761u + i;
        stamp = liveStamp;
        alive.fetch_add (1);
    }
    ~TrackedObject()
    {
        stamp = 0;
        payload.fill (0);
        alive.fetch_sub (1);
    }
    TrackedObject (const TrackedObject&) = delete;
    TrackedObject& operator= (const TrackedObject&) = delete;

    bool isWhole() const noexcept
    {
        if (stamp != liveStamp)
            return false;
        for (std::size_t i = 0; i < payload.size(); ++i)
            if (payload[i] != generation * 2654435761u + i)
                return false;
        return true;
    }

    const std::uint64_t generation;

private:
    static constexpr std::uint64_t liveStamp = 0x5eed'ca11'ab1e'f00dull;
    std::atomic<int>& alive;
    std::uint64_t stamp = 0;
    std::array<std::uint64_t, 16> payload {};
};
} // namespace nq::test
