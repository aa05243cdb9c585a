/*
 * Runs seeded noise through lowPassPorts and highBandPorts and compares each output sample with
 * the same recurrence worked in double. Filter states are carried through eight sections on both
 * sides, so a state lost or misplaced at the end of one section shows up in the next. The chosen
 * kernel path stays in force after a call, which is why each test puts the detected one back when
 * it is done.
 */
#include "nq/piano/body/PortCrossover.h"

#include "nq/piano/engine/ChorusKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

using namespace nq::piano;

namespace
{
// Odd lengths about the eight-sample step, and whole blocks either side.
constexpr std::size_t sections[] { 256, 37, 8, 1, 7, 100, 9, 256 };

// Fills the first n samples of each port and leaves older noise beyond them. The generator comes
// from the caller and moves on, so successive sections differ while a fixed seed repeats the whole
// run.
void fillWithNoise (Soundboard::PortBuffers& ports, std::size_t n, std::mt19937& random)
{
    std::normal_distribution<double> noise;
    for (auto& port : ports)
        for (std::size_t s = 0; s < n; ++s)
            port[s] = (float)noise (random);
}
} // namespace

// A Butterworth low-pass at 1.2 kHz over sections of odd lengths about the eight-sample step, on every port
// and every path: each matches the plain recurrence worked in double and carries its states on.
TEST (PortCrossover, EveryPathMatchesTheRecurrenceAcrossSections)
{
    // Bilinear transform with the corner prewarped: K = tan(0.025 pi), about 0.0787, and g is
    // about 0.895. The numerator sums to 4 K K g, as does 1 + a1 + a2, so a constant input passes
    // at gain one.
    const double K = std::tan (std::numbers::pi * 1200.0 / 48000.0);
    const double g = 1.0 / (1.0 + std::numbers::sqrt2 * K + K * K);
    const double b0 = K * K * g, b1 = 2.0 * K * K * g, a1 = 2.0 * (K * K - 1.0) * g,
                 a2 = (1.0 - std::numbers::sqrt2 * K + K * K) * g;
    // The third coefficient repeats b0 because the low-pass numerator is symmetric.
    const SecondOrderSection section { (float)b0, (float)b1, (float)b0, (float)a1, (float)a2 };
    // The return value is the path really taken. On a processor without AVX2 and FMA it is not
    // avx2, and the loop below goes over what is available instead of failing.
    const auto available = useKernelPath (KernelPath::avx2);
    for (const auto path : { KernelPath::baseline, available })
    {
        useKernelPath (path);
        // Seeded inside the loop so that both paths get identical noise.
        std::mt19937 random (5);
        PortStates states {};
        std::array<std::array<double, 2>, Soundboard::portCount> expectedStates {};
        auto in = std::make_unique<Soundboard::PortBuffers>();
        auto out = std::make_unique<Soundboard::PortBuffers>();
        double worst = 0.0;
        for (const std::size_t n : sections)
        {
            fillWithNoise (*in, n, random);
            lowPassPorts (section, states, *in, *out, n);
            for (std::size_t p = 0; p < Soundboard::portCount; ++p)
            {
                // Transposed form with two states per port. The order matters: y needs the old s1,
                // s1 then needs the old s2, and s2 is replaced last.
                auto& [s1, s2] = expectedStates[p];
                for (std::size_t s = 0; s < n; ++s)
                {
                    // The float coefficients, as the section holds them.
                    const double x = (*in)[p][s];
                    const double y = (double)section.b0 * x + s1;
                    s1 = (double)section.b1 * x - (double)section.a1 * y + s2;
                    s2 = (double)section.b2 * x - (double)section.a2 * y;
                    // The largest error over 674 samples per port is kept and checked once, so a
                    // broken kernel gives one message and not thousands.
                    worst = std::max (worst, std::abs ((*out)[p][s] - y));
                }
                EXPECT_NEAR (states[p][0], s1, 1e-5) << p;
                EXPECT_NEAR (states[p][1], s2, 1e-5) << p;
            }
        }
        EXPECT_LT (worst, 1e-5) << (path == KernelPath::avx2 ? "avx2" : "baseline");
    }
    useKernelPath (detectedKernelPath());
}

// The high band's one-pole split and difference, scaled per port, over the same odd sections on every path.
TEST (PortCrossover, TheHighBandMatchesItsRecurrenceAcrossSections)
{
    // One-pole step for 1.2 kHz, about 0.145. From rest, an input of 1 gives a low part of 0.145
    // and a high part of 0.855, which is also the first difference before scaling.
    const float c = (float)(1.0 - std::exp (-2.0 * std::numbers::pi * 1200.0 / 48000.0));
    float scales[Soundboard::portCount];
    // A different scale for each port, 0.5, 0.75, 1.0 and so on, so a kernel that takes a
    // neighbour's scale is caught.
    for (std::size_t p = 0; p < Soundboard::portCount; ++p)
        scales[p] = 0.5f + 0.25f * (float)p;
    const auto available = useKernelPath (KernelPath::avx2);
    for (const auto path : { KernelPath::baseline, available })
    {
        useKernelPath (path);
        std::mt19937 random (9);
        std::array<float, Soundboard::portCount> lows {}, previous {};
        std::array<double, Soundboard::portCount> expectedLows {}, expectedPrevious {};
        auto in = std::make_unique<Soundboard::PortBuffers>();
        auto out = std::make_unique<Soundboard::PortBuffers>();
        double worst = 0.0;
        for (const std::size_t n : sections)
        {
            fillWithNoise (*in, n, random);
            highBandPorts (c, scales, lows.data(), previous.data(), *in, *out, n);
            for (std::size_t p = 0; p < Soundboard::portCount; ++p)
            {
                for (std::size_t s = 0; s < n; ++s)
                {
                    const double x = (*in)[p][s];
                    expectedLows[p] += (x - expectedLows[p]) * (double)c;
                    const double h = x - expectedLows[p];
                    worst = std::max (worst, std::abs ((*out)[p][s] - (h - expectedPrevious[p]) * (double)scales[p]));
                    // Stored after the output is compared, since the difference needs the high
                    // part of the sample before. The last one of a section is the first one's
                    // predecessor in the next.
                    expectedPrevious[p] = h;
                }
                EXPECT_NEAR (lows[p], expectedLows[p], 1e-5) << p;
                EXPECT_NEAR (previous[p], expectedPrevious[p], 1e-5) << p;
            }
        }
        EXPECT_LT (worst, 2e-5) << (path == KernelPath::avx2 ? "avx2" : "baseline");
    }
    useKernelPath (detectedKernelPath());
}
