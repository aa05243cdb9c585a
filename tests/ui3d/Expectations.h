/*
 * Compares vectors one component at a time, so a failure names the axis; the tolerance is
 * absolute, not relative.
 */
#pragma once

#include "nq/plugins/ui3d/Math.h"

#include <gtest/gtest.h>

namespace nq::plugins::ui3d::test
{
inline void expectNear (Vec3 actual, Vec3 expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR (actual.x, expected.x, tolerance);
    EXPECT_NEAR (actual.y, expected.y, tolerance);
    EXPECT_NEAR (actual.z, expected.z, tolerance);
}
} // namespace nq::plugins::ui3d::test
