/*
 * Collects timed events in a buffer of fixed size, so that add neither locks nor allocates. An
 * atomic counter hands out the slots, and the readers work out from it what was kept and what did
 * not fit.
 */
#include "nq/te/playback/WorkerTrace.h"

#include <algorithm>
#include <chrono>

namespace nq::te
{
WorkerTrace::WorkerTrace (std::size_t capacity) : records (capacity)
{
    // touched now, so that recording never faults a page in on the audio thread
    for (auto& r : records)
        r = {};
}

void WorkerTrace::add (Event event, int thread, int job) noexcept
{
    // The counter runs on past the capacity: with 4 records and 6 calls, slots 4 and 5 are not
    // written and getNumDropped gives 2.
    const auto slot = used.fetch_add (1, std::memory_order_relaxed);
    if (slot < records.size())
        records[slot] = { now(), (std::int16_t)thread, (std::int16_t)job, event };
}

std::vector<WorkerTrace::Record> WorkerTrace::getRecords() const
{
    const auto n = std::min (used.load(), records.size());
    return { records.begin(), records.begin() + (std::ptrdiff_t)n };
}

std::size_t WorkerTrace::getNumDropped() const noexcept
{
    const auto n = used.load();
    return n > records.size() ? n - records.size() : 0;
}

std::int64_t WorkerTrace::now() noexcept
{
    return std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace nq::te
