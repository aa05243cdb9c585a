/*
 * Allocates the candidate ring and empties it through its counters alone; push overwrites stale
 * entries before reading them.
 */
#include "nq/dsp/dynamics/SlidingMaximum.h"

#include <algorithm>

namespace nq::dsp::dynamics
{
void SlidingMaximum::prepare (std::size_t length)
{
    entries.assign (std::max<std::size_t> (length, 1), Entry {});
    reset();
}

void SlidingMaximum::reset() noexcept
{
    head = 0;
    live = 0;
    counter = 0;
}
} // namespace nq::dsp::dynamics
