#include "nq/te/playback/JobOrder.h"

#include <algorithm>

namespace nq::te
{
JobOrder::JobOrder (const std::vector<int>& jobs)
{
    entries.reserve (jobs.size());
    for (auto job : jobs)
        entries.push_back ({ job, 0.0f });
}

void JobOrder::record (int position, double seconds) noexcept
{
    // each position has one thread in a step, and the step ends before reorder() reads it
    auto& entry = entries[(size_t)position];
    entry.cost = std::max ((float)seconds, entry.cost * decayPerBlock);
}

void JobOrder::reorder() noexcept
{
    // insertion sort: the order barely changes from block to block, and it allocates nothing
    for (size_t i = 1; i < entries.size(); ++i)
    {
        const auto moving = entries[i];
        auto j = i;
        for (; j > 0 && entries[j - 1].cost < moving.cost; --j)
            entries[j] = entries[j - 1];
        entries[j] = moving;
    }
}
} // namespace nq::te
