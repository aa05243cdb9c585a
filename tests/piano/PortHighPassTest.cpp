/*
 * Checks addHighPassedToPorts, which filters one signal twice and adds it to two ports with a gain
 * for each. The expected signal is worked in one go in double, while the kernel gets it cut into
 * sections with its state handed from call to call. Ports start with non-zero contents, so
 * overwriting instead of adding would fail. Path, port sharing and section split are combined,
 * giving 24 runs.
 */
#include "nq/piano/body/PortHighPass.h"

#include "nq/piano/engine/ChorusKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace nq::piano;

namespace
{
/** The two high-passes one sample after another, in double: what every path must match. */
std::vector<double> expectedHighPassed (const std::vector<float>& v, double c, double& lo, double& hi)
{
    // Each stage subtracts a one-pole low-pass from its input. From rest, x = 1 with c = 0.0037
    // gives 0.9963 after the first stage and 0.9963 squared, about 0.9926, after the second. lo
    // and hi are updated in place and end as the final states.
    std::vector<double> y;
    for (const float x : v)
    {
        lo += (x - lo) * c;
        hi += ((x - lo) - hi) * c;
        y.push_back ((x - lo) - hi);
    }
    return y;
}

std::vector<float> strings (std::size_t n)
{
    // A constant 0.3 under a slow and a fast sine, so there is something for the filter to remove
    // as well as something to pass. Zero samples give an empty vector.
    std::vector<float> v (n);
    for (std::size_t s = 0; s < n; ++s)
        v[s] = 0.3f + 0.5f * (float)std::sin (0.05 * (double)s) + 0.2f * (float)std::sin (1.3 * (double)s + 0.4);
    return v;
}
} // namespace

// Lengths around the eight-sample step, sections split at odd places, the two ports apart and the same:
// each path matches the plain recurrence and carries its state from call to call.
TEST (PortHighPass, EveryPathMatchesTheRecurrenceAcrossSections)
{
    const auto detected = detectedKernelPath();
    // An empty section, less than a step, exactly one step, a step with five left over, many whole
    // steps, and four uneven sections of 288 samples together. For the empty one the state must
    // come back unchanged.
    const std::vector<std::vector<std::size_t>> splits { { 0 }, { 5 }, { 8 }, { 13 }, { 256 }, { 3, 64, 21, 200 } };
    for (const auto path : { KernelPath::baseline, detected })
        for (const bool samePort : { false, true })
            for (const auto& sections : splits)
            {
                useKernelPath (path);
                std::size_t total = 0;
                for (const auto n : sections)
                    total += n;
                const auto v = strings (total);
                const double c = 0.0037;
                // The same non-zero start as the kernel's state below; a kernel that began from
                // zero would miss from the first sample.
                double lo = 0.25, hi = -0.1;
                const auto expected = expectedHighPassed (v, c, lo, hi);

                std::vector<float> lower (total, 1.0f), upperStorage (total, -2.0f);
                // With one shared port both contributions must land in the same memory: 1 + 0.75 y
                // + 0.5 y = 1 + 1.25 y. Loading both ports before storing either would lose one of
                // them.
                float* upper = samePort ? lower.data() : upperStorage.data();
                PortHighPassState state { 0.25f, -0.1f };
                std::size_t at = 0;
                for (const auto n : sections)
                {
                    addHighPassedToPorts (v.data() + at, n, portHighPassSteps ((float)c), state, lower.data() + at,
                                          0.75f, upper + at, 0.5f);
                    at += n;
                }
                for (std::size_t s = 0; s < total; ++s)
                {
                    SCOPED_TRACE (testing::Message()
                                  << "path " << (int)path << " same " << samePort << " sample " << s);
                    if (samePort)
                        EXPECT_NEAR (lower[s], 1.0 + 1.25 * expected[s], 2e-5);
                    else
                    {
                        EXPECT_NEAR (lower[s], 1.0 + 0.75 * expected[s], 2e-5);
                        EXPECT_NEAR (upperStorage[s], -2.0 + 0.5 * expected[s], 2e-5);
                    }
                }
                EXPECT_NEAR (state.low, lo, 2e-5);
                EXPECT_NEAR (state.second, hi, 2e-5);
            }
    useKernelPath (detected);
}
