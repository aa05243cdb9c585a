// The op-amps solved linear in a circuit with an externally biased OTA: the bias reaches both models.
#include "CircuitTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace nq::test::circuit
{
namespace
{
/** An op-amp follower (node 2) of the note (node 1) into an OTA's non-inverting input, its output
    current into 10k (node 3), and a second follower of that (node 4, the output). */
Topology otaBetweenFollowers()
{
    auto t = netlist (5, 4,
                      { part (inputSource, 1, 0), part (operationalAmplifier, 1, 2, 0.0, 2),
                        part (transconductanceAmplifier, 2, 0, 0.0, 3), part (resistor, 3, 0, 10e3),
                        part (operationalAmplifier, 3, 4, 0.0, 4), part (resistor, 4, 0, 100e3) });
    t.opamps = { OpAmpModel { 2.0e5, 3.0e6, 13.0e6, 75.0, 8.0, -8.0 } };
    t.otas = { biasedOta() };
    return t;
}

struct OtaRender
{
    std::vector<double> out;
    std::size_t linearSamples = 0;
};

/** A 20 mV note, the OTA's bias 100 µA for the first half and 30 µA for the second. */
OtaRender renderOta (bool linear)
{
    NonlinearCircuit c;
    c.setLinearOpAmps (linear);
    c.prepare (96000.0, otaBetweenFollowers());
    EXPECT_TRUE (c.isValid());
    OtaRender r;
    constexpr int samples = 19200;
    for (int i = 0; i < samples; ++i)
    {
        c.setExternalBias (0, i < samples / 2 ? 100e-6 : 30e-6);
        const double x = 0.02 * std::sin (2.0 * std::numbers::pi * 220.0 * i / 96000.0);
        r.out.push_back (c.processSample ({ &x, 1 }));
        r.linearSamples += c.solvedWithLinearOpAmps() ? 1 : 0;
        EXPECT_TRUE (std::isfinite (r.out.back()));
    }
    EXPECT_EQ (c.getUnconvergedSamples(), 0);
    return r;
}

double peak (const std::vector<double>& v, std::size_t from, std::size_t to)
{
    double p = 0.0;
    for (std::size_t i = from; i < to; ++i)
        p = std::max (p, std::abs (v[i]));
    return p;
}
} // namespace

TEST (LinearOpAmpOta, TheOtasBiasSetsItsGainOnTheLinearModelAsOnTheFullOne)
{
    const auto full = renderOta (false), linear = renderOta (true);
    EXPECT_EQ (full.linearSamples, 0u);
    EXPECT_EQ (linear.linearSamples, linear.out.size() - 1);
    const std::size_t half = full.out.size() / 2;
    // The OTA's gain follows its bias: about 10k x 100 µA / 2 VT on the first half.
    const double high = peak (full.out, half / 2, half), low = peak (full.out, half + half / 2, full.out.size());
    EXPECT_GT (high, 0.3);
    EXPECT_NEAR (low / high, 0.3, 0.03);
    double largest = 0.0;
    for (std::size_t i = 0; i < full.out.size(); ++i)
        largest = std::max (largest, std::abs (linear.out[i] - full.out[i]));
    EXPECT_LT (largest, 1e-5 * high);
}

} // namespace nq::test::circuit
