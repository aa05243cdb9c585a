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

/** The two stages' steps of eight samples for one coefficient, worked out once (in double) from it. */
struct PortHighPassSteps
{
    float c = 0.0f; ///< each stage x += (v - x) c
    /** Row i: what input sample i of a step adds to the step's eight outputs of the first, then the second stage. */
    alignas (32) float first[8][8] {};
    alignas (32) float second[8][8] {};
    /** What the first stage's, then the second stage's, previous output adds to the eight. */
    alignas (32) float carry[8] {};
    alignas (32) float crossCarry[8] {}; ///< subtracted, times the first stage's previous output, from the second
};

/** The steps for coefficient c. Any thread; allocates nothing. */
PortHighPassSteps portHighPassSteps (float c) noexcept;

/**
    Runs v[0..n) through two one-pole high-passes (each x += (v - x) c, the input less x) and adds the result
    times toLower to lower and times toUpper to upper (which may be the same port). Eight samples at a time on
    the current kernel path. Audio thread; allocates nothing.
*/
void addHighPassedToPorts (const float* v, std::size_t n, const PortHighPassSteps& steps, PortHighPassState& state,
                           float* lower, float toLower, float* upper, float toUpper) noexcept;
} // namespace nq::piano
