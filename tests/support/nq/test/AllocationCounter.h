#pragma once

#include <cstddef>

namespace nq::test
{
/** Counts heap allocations made on this thread while it is alive. Using it
    links in a replacement of the global operator new that feeds it. */
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    std::size_t count() const;
};
} // namespace nq::test
