#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace nq::sfz
{
/** What the stream workers did for the first reads of each new stream, for
    benchmarks that look for the cause of late streams. Off unless switched
    on; written by the workers only, never by the audio thread. */
struct StreamTrace
{
    struct Read
    {
        std::int64_t claimedNs = 0; // steady clock when a worker took the stream up for this read
        std::int64_t openNs = 0; // spent opening the file; 0 when it was among those kept open
        std::int64_t readNs = 0; // spent reading and converting
        std::int64_t frames = 0; // size of the read
        int worker = 0; // which of the workers read
        int index = 0; // 0 for the stream's first read, then 1, 2 ...
        std::int64_t sinceFirstNs = 0; // from the first read's start to this read's end
    };

    static constexpr std::size_t capacity = 1 << 16;
    /** Reads of each stream recorded. */
    static constexpr int readsPerStream = 4;

    static std::atomic<bool> enabled;
    /** Records taken since the last clear; those past capacity are dropped.
        Read them once the streams traced have ended or been waited for. */
    static std::atomic<std::size_t> count;
    static std::array<Read, capacity> records;

    /** Steady clock in nanoseconds, the clock the records use. */
    static std::int64_t now() noexcept;
    static void clear() noexcept { count.store (0); }
    static void add (const Read& record) noexcept;
};
} // namespace nq::sfz
