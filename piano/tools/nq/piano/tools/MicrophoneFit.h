#pragma once

#include "nq/piano/tools/BoardGeometry.h"

#include <array>

namespace nq::piano::tools
{
/** The microphone position whose distances to the zone centres best match the given ones (Gauss-Newton). */
std::array<double, 3> fitMicrophone (const std::array<Point, 4>& centres, const std::array<double, 4>& distances,
                                     std::array<double, 3> start);
} // namespace nq::piano::tools
