#pragma once

#include <array>
#include <atomic>

namespace nq::core
{
/**
    Hands the newest copy of a small value from one writing thread to one reading thread without a
    lock and without waiting: three slots, one the writer fills, one the reader holds and one in
    between. Publishing swaps the filled slot into the middle; reading takes the middle when it is
    newer. A slot belongs to one thread at a time, so the reader never sees a half-written value.
    Either side may be the audio thread: neither allocates, locks or waits. T is copied by value
    into its slots, so it should be small and hold no pointer to what the writer frees.
*/
template <typename T>
class SnapshotSwap
{
public:
    /** Writing thread: the slot to fill; it stays the writer's until publish. It holds whatever was
        written into it two publishes ago, so fill every field. */
    T& slotToWrite() noexcept { return slots[(size_t)writing]; }

    /** Writing thread: makes the filled slot the newest value. */
    void publish() noexcept { writing = middle.exchange (writing | fresh, std::memory_order_acq_rel) & indexMask; }

    /** Reading thread: the newest value published, or the one read last when nothing newer came;
        a default T before the first publish. */
    const T& read() noexcept
    {
        if ((middle.load (std::memory_order_acquire) & fresh) != 0)
            reading = middle.exchange (reading, std::memory_order_acq_rel) & indexMask;
        return slots[(size_t)reading];
    }

private:
    static constexpr int indexMask = 3, fresh = 4;

    std::array<T, 3> slots {};
    std::atomic<int> middle { 1 }; // the slot in between, with the fresh bit while the reader has not taken it
    int writing = 0; // writing thread only
    int reading = 2; // reading thread only
};
} // namespace nq::core
