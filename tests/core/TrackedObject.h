#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

namespace nq::test
{
/** An object that knows whether it is whole: its payload follows from its generation, and its
    destructor wipes the payload and the stamp, so a reader of a freed or half-made copy sees it
    (and a sanitizer sees the race). Counts how many live.

    A freed object's storage is not handed back to the allocator at once: it is poisoned and kept
    among the most recent frees, so a reader still holding it reads the poison, in any build,
    rather than a new object the allocator put in its place (or stores the compiler dropped as
    dead at the end of the object's life). */
class TrackedObject
{
public:
    TrackedObject (std::uint64_t generationToCarry, std::atomic<int>& aliveCount)
        : generation (generationToCarry), alive (aliveCount)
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

    static void* operator new (std::size_t size) { return ::operator new (size); }
    static void operator delete (void* storage, std::size_t size) noexcept
    {
        std::memset (storage, poisonByte, size);
        Quarantine::get().keep (storage);
    }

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
    static constexpr int poisonByte = 0xa5;

    /** The storage of the last frees, poisoned; the oldest goes back to the allocator when full. */
    class Quarantine
    {
    public:
        static Quarantine& get()
        {
            static Quarantine quarantine;
            return quarantine;
        }
        void keep (void* storage) noexcept
        {
            const std::lock_guard<std::mutex> guard (lock);
            ::operator delete (kept[next]);
            kept[next] = storage;
            next = (next + 1) % kept.size();
        }
        ~Quarantine()
        {
            for (auto* storage : kept)
                ::operator delete (storage);
        }

    private:
        std::mutex lock;
        std::array<void*, 1 << 14> kept {};
        std::size_t next = 0;
    };

    std::atomic<int>& alive;
    std::uint64_t stamp = 0;
    std::array<std::uint64_t, 16> payload {};
};
} // namespace nq::test
