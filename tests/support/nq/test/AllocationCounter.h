#pragma once

#include <cstddef>

namespace nq::test
{
/** Counts heap traffic made on this thread while it is alive: every malloc, calloc,
    realloc, aligned allocation and free (the framework's buffers and containers call
    them directly) and every form of operator new and delete. Other threads are not
    counted. Using it links in replacements of those functions that feed it; under
    AddressSanitizer, whose allocator stays, it counts nothing. */
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    /** Allocations and releases together. */
    std::size_t count() const;
    std::size_t allocations() const;
    std::size_t releases() const;
};
} // namespace nq::test
