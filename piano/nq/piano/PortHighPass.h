#pragma once

#include <cstddef>

namespace nq::piano
{
/** The state of the two one-pole high-passes between a key's strings and its bridge ports. */
struct PortHighPassState
{
    float low = 0.0f; ///< the first stage's low-passed input
    float second = 0.0f; ///< the second stage's low-passed input
};

/**
    Runs v[0..n) through two one-pole high-passes of coefficient c (each x += (v - x) c, the input less x)
    and adds the result times toLower to lower and times toUpper to upper (which may be the same port).
    Eight samples at a time on the current kernel path. Audio thread; allocates nothing.
*/
void addHighPassedToPorts (const float* v, std::size_t n, float c, PortHighPassState& state, float* lower, float toLower, float* upper, float toUpper) noexcept;
} // namespace nq::piano
