#pragma once

#include <cstddef>

namespace nq::test
{
/** Counts heap allocations made on this thread while it is alive; the test
    program replaces the global operator new to feed it. */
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
