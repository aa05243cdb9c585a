#pragma once

#include "nq/test/XDisplaySupport.h"

#include <gtest/gtest.h>

namespace nq::test
{
/** For ASSERT_TRUE in tests that open windows: the test command always provides an X display
    (Xvfb), so such a test fails without one instead of passing unseen. */
inline testing::AssertionResult xDisplayAvailable()
{
    if (hasXDisplay())
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "no X display (DISPLAY is not set): run the tests with tools/test.sh, or under xvfb-run -a";
}
} // namespace nq::test
