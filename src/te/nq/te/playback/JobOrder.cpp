#include "nq/te/playback/JobOrder.h"

#include <algorithm>
#include <cmath>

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

int JobOrder::threadsWorthWaking() const noexcept
{
    float total = 0.0f, costliest = 0.0f;
    for (const auto& e : entries)
    {
        total += e.cost;
        costliest = std::max (costliest, e.cost);
    }
    const auto n = size();
    if (costliest <= 0.0f)
        return n;
    return std::clamp ((int)std::ceil (total / costliest - 1.0e-3f) + 1, 1, n);
}
} // namespace nq::te
