#pragma once

#include "nq/dsp/nonlinear/PentodeParameters.h"

#include <cstdint>
#include <vector>

namespace nq::dsp::nonlinear
{
/** A reproducible set of deviations (SplitMix64 and Box-Muller from the seed), so the tubes of an amp
    need not be perfectly matched; empty for count <= 0. Allocates. */
std::vector<TubeDeviation> makeTubeSet (std::uint64_t seed, int count, TubeMatching matching);
} // namespace nq::dsp::nonlinear
