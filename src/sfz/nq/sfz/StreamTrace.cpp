/*
 * Holds the trace's storage and clock; adding threads each claim their own record by bumping one
 * shared counter, without a lock.
 */
#include "nq/sfz/StreamTrace.h"

#include <chrono>

namespace nq::sfz
{
std::atomic<bool> StreamTrace::enabled { false };
std::atomic<std::size_t> StreamTrace::count { 0 };
std::array<StreamTrace::Read, StreamTrace::capacity> StreamTrace::records {};

std::int64_t StreamTrace::now() noexcept
{
    return std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void StreamTrace::add (const Read& record) noexcept
{
    const auto i = count.fetch_add (1, std::memory_order_relaxed);
    // count keeps rising past capacity, so a reader must cap it before indexing records.
    if (i < capacity)
        records[i] = record;
}
} // namespace nq::sfz
