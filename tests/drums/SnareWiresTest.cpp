/*
 * Renders one decaying drive signal through SnareWires with the baseline kernel and again with the
 * AVX2 kernel, and compares the outputs byte for byte. Several tensions and chunk lengths are
 * tried, because a vector loop has to treat short blocks and leftovers differently from full ones.
 */
#include "nq/drums/model/SnareWires.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using nq::dsp::modal::KernelPath;
using nq::drums::SnareWires;

/** The wires' rattle under a head ringing at 200 Hz and dying away, rendered in chunks of the given length. */
std::vector<float> rattle (KernelPath path, double tension, int chunk)
{
    SnareWires wires;
    wires.prepare (48000.0);
    wires.setTension (tension);
    wires.setKernelPath (path);
    // Reading the path back shows that the requested kernel is in use; otherwise the test could
    // compare one kernel with itself.
    EXPECT_EQ (wires.getKernelPath(), path);
    constexpr int length = 9600;
    std::vector<float> drive (length), out (length);
    // The decay constant of 1500 samples is about 31 ms. Over the 9600 samples the drive falls
    // from 4 to below 0.01.
    for (int i = 0; i < length; ++i)
        drive[static_cast<std::size_t> (i)] = static_cast<float> (
            4.0 * std::sin (2.0 * 3.141592653589793 * 200.0 * i / 48000.0) * std::exp (-i / 1500.0));
    // The last chunk may be shorter: 9600 samples in chunks of 7 leave 3.
    for (int at = 0; at < length; at += chunk)
        wires.processBlock (drive.data() + at, out.data() + at, std::min (chunk, length - at));
    return out;
}
} // namespace

TEST (SnareWires, TheVectorLoopRattlesAsTheBaselineToTheBit)
{
    if (!SnareWires::isAvailable (KernelPath::avx2Fma))
        GTEST_SKIP() << "this processor has no AVX2";
    for (const double tension : { 0.0, 0.5, 1.5 })
        for (const int chunk : { 1, 7, 32 })
        {
            SCOPED_TRACE (testing::Message() << "tension " << tension << ", chunks of " << chunk);
            const auto baseline = rattle (KernelPath::baseline, tension, chunk);
            const auto vector = rattle (KernelPath::avx2Fma, tension, chunk);
            float peak = 0.0f;
            for (const float v : baseline)
                peak = std::max (peak, std::abs (v));
            // Two silent outputs would match as well, so the baseline has to be audible first.
            EXPECT_GT (peak, 1e-6f) << "the wires never sounded";
            EXPECT_EQ (std::memcmp (baseline.data(), vector.data(), baseline.size() * sizeof (float)), 0);
            // memcmp only says that something differs; this finds the first place and stops there.
            for (std::size_t i = 0; i < baseline.size(); ++i)
                if (baseline[i] != vector[i])
                {
                    ADD_FAILURE() << "first difference at sample " << i << ": " << baseline[i] << " vs " << vector[i];
                    break;
                }
        }
}
