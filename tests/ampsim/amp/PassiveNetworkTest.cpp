#include "nq/dsp/filters/PassiveNetwork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using nq::dsp::filters::PassiveElement;
using nq::dsp::filters::PassiveNetwork;

namespace
{
PassiveElement resistor (int from, int to, double ohms)
{
    return { PassiveElement::resistor, from, to, 0, ohms, -1, 0 };
}
PassiveElement capacitor (int from, int to, double farads)
{
    return { PassiveElement::capacitor, from, to, 0, farads, -1, 0 };
}

/** Input at node 1, output at node 2: a 10 nF coupling capacitor into 1 MOhm. */
PassiveNetwork::Topology highPass() { return { 3, 1, 2, { capacitor (1, 2, 10e-9), resistor (2, 0, 1e6) } }; }

/** A ladder of k RC low-pass sections from node 1 to node k + 1, each with its corner at 1.6 kHz and
    three times the impedance of the one before, so it loads that one lightly. */
PassiveNetwork::Topology rcLadder (int k)
{
    PassiveNetwork::Topology topology { k + 2, 1, k + 1, {} };
    for (int i = 1; i <= k; ++i)
    {
        topology.elements.push_back (resistor (i, i + 1, 10e3 * std::pow (3.0, i - 1)));
        topology.elements.push_back (capacitor (i + 1, 0, 10e-9 / std::pow (3.0, i - 1)));
    }
    return topology;
}

/** Steady-state gain of a sine through the time-domain filter, in dB. */
double measuredDb (PassiveNetwork& network, double sampleRate, double hz)
{
    network.reset();
    const int length = static_cast<int> (sampleRate * 0.6);
    double peak = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const auto y =
            network.processSample (static_cast<float> (std::sin (2.0 * std::numbers::pi * hz * i / sampleRate)));
        if (i > length / 2)
            peak = std::max (peak, static_cast<double> (std::abs (y)));
    }
    return 20.0 * std::log10 (peak);
}
} // namespace

TEST (PassiveNetwork, CouplingHighPassMatchesItsAnalogueResponse)
{
    PassiveNetwork network;
    network.prepare (48000.0, highPass());
    EXPECT_EQ (network.getOrder(), 1);
    const double corner = 1.0 / (2.0 * std::numbers::pi * 1e6 * 10e-9);
    EXPECT_NEAR (network.analogMagnitudeDb (corner), -3.0103, 0.001);
    EXPECT_NEAR (network.analogMagnitudeDb (5000.0), 0.0, 0.001);
    for (double hz : { 20.0, 100.0, 1000.0, 4900.0 })
        EXPECT_NEAR (measuredDb (network, 48000.0, hz), network.analogMagnitudeDb (hz), 0.01) << hz << " Hz";
}

TEST (PassiveNetwork, DegenerateNetworks)
{
    PassiveNetwork network;

    network.prepare (48000.0, { 2, 1, 1, { resistor (1, 0, 1e3) } });
    EXPECT_EQ (network.processSample (0.3f), 0.3f);
    EXPECT_EQ (network.analogMagnitudeDb (1000.0), 0.0);

    network.prepare (48000.0, { 3, 1, 0, { resistor (1, 2, 1e3), resistor (2, 0, 1e3) } });
    EXPECT_EQ (network.processSample (0.3f), 0.0f);
    EXPECT_EQ (network.analogMagnitudeDb (1000.0), -240.0);

    // Node 3 is declared but touched by nothing: the system is singular.
    network.prepare (48000.0, { 4, 1, 2, { resistor (1, 2, 1e3), resistor (2, 0, 1e3) } });
    EXPECT_EQ (network.processSample (0.3f), 0.0f);
    EXPECT_EQ (network.analogMagnitudeDb (1000.0), -240.0);

    // Node counts are kept to [2, 14]: with 0 nodes node 1 still exists; with 20, node 15 is unconnected.
    network.prepare (48000.0, { 0, 1, 1, {} });
    EXPECT_EQ (network.processSample (0.5f), 0.5f);
    network.prepare (48000.0, { 20, 1, 2, { resistor (1, 2, 1e3), resistor (2, 0, 1e3), resistor (2, 15, 1.0) } });
    EXPECT_EQ (network.analogMagnitudeDb (100.0), -240.0); // nodes 3..13 are untouched

    // A 0 Ohm resistor behaves as 1 Ohm: a 1:1 divider.
    network.prepare (48000.0, { 3, 1, 2, { resistor (1, 2, 0.0), resistor (2, 0, 1.0) } });
    EXPECT_NEAR (network.processSample (1.0f), 0.5f, 1e-6f);

    // Unknown kinds are ignored.
    network.prepare (48000.0, { 3, 1, 2, { resistor (1, 2, 1e3), resistor (2, 0, 1e3), { 7, 1, 0, 0, 1.0, -1, 0 } } });
    EXPECT_NEAR (network.processSample (1.0f), 0.5f, 1e-6f);
}

TEST (PassiveNetwork, PotPositionsWithoutAControl)
{
    PassiveNetwork network;
    struct Case
    {
        int taper;
        float position;
    };
    for (const auto& c : { Case { 0, 0.5f }, Case { 1, 0.1f }, Case { 2, 0.9f }, Case { 3, 1.0f } })
    {
        // A pot from the input to ground, its wiper the output: the wiper voltage is the position.
        network.prepare (48000.0, { 3, 1, 2, { { PassiveElement::pot, 0, 1, 2, 100e3, -1, c.taper } } });
        EXPECT_NEAR (network.positionOf ({ PassiveElement::pot, 0, 1, 2, 100e3, -1, c.taper }), c.position, 1e-6f);
        // At p = 1 the wiper sits at "from" (ground); both legs have a 1 Ohm floor.
        EXPECT_NEAR (network.processSample (1.0f), 1.0f - c.position, 1e-4f) << "taper " << c.taper;
    }
}

TEST (PassiveNetwork, ControlsSolveOnlyOnChange)
{
    PassiveNetwork network;
    network.prepare (48000.0, { 3, 1, 2, { { PassiveElement::pot, 0, 1, 2, 100e3, 1, 0 } } });
    const int solves = network.getSolveCount();

    const float same[] { 0.5f, 0.5f, 0.5f, 0.5f, 9.0f };
    network.setControls (same);
    EXPECT_EQ (network.getSolveCount(), solves);

    const float moved[] { 0.5f, 0.25f };
    network.setControls (moved);
    EXPECT_EQ (network.getSolveCount(), solves + 1);
    EXPECT_NEAR (network.processSample (1.0f), 0.75f, 1e-4f);

    const float notANumber[] { std::numeric_limits<float>::quiet_NaN() };
    network.setControls (notANumber);
    network.setControls (notANumber);
    EXPECT_EQ (network.getSolveCount(), solves + 3);
}

TEST (PassiveNetwork, OnlyTenCapacitorsAreDynamic)
{
    PassiveNetwork::Topology topology { 3, 1, 2, { resistor (1, 2, 1e3) } };
    for (int i = 0; i < 12; ++i)
        topology.elements.push_back (capacitor (2, 0, 1e-9));
    PassiveNetwork network;
    network.prepare (48000.0, topology);
    EXPECT_EQ (network.getOrder(), 10);
    EXPECT_TRUE (std::isfinite (network.processSample (1.0f)));
}

// Every order the network runs at follows its analogue response well below the sample rate, where
// the bilinear transform barely bends it: each order has a path of its own per sample.
TEST (PassiveNetworkOrders, EachOrderFollowsItsAnalogueResponse)
{
    constexpr double rate = 192000.0;
    for (int k = 1; k <= PassiveNetwork::maxCapacitors; ++k)
    {
        PassiveNetwork network;
        network.prepare (rate, rcLadder (k));
        ASSERT_EQ (network.getOrder(), k);
        for (const double hz : { 200.0, 1000.0 })
        {
            const double analogue = network.analogMagnitudeDb (hz);
            ASSERT_GT (analogue, -60.0) << k << " sections at " << hz << " Hz";
            EXPECT_NEAR (measuredDb (network, rate, hz), analogue, 0.05) << k << " sections at " << hz << " Hz";
        }
    }
}

// The four-row sample must give the very samples of the one-row one at every order, with a control
// moved halfway so the rows are solved anew.
TEST (PassiveNetworkOrders, WideRowsGiveTheSameSamplesAsOneRowAtATime)
{
    for (int k = 1; k <= PassiveNetwork::maxCapacitors; ++k)
    {
        auto topology = rcLadder (k);
        topology.elements.push_back ({ PassiveElement::pot, k + 1, 0, 0, 250e3, 0, 0 });
        PassiveNetwork wide;
        wide.prepare (48000.0, topology);
        if (!wide.usesWideKernels())
            GTEST_SKIP() << "the processor has no AVX2";
        PassiveNetwork baseline = wide;
        baseline.useWideKernels (false);
        ASSERT_FALSE (baseline.usesWideKernels());
        int differing = 0;
        double energy = 0.0;
        for (int i = 0; i < 4000; ++i)
        {
            if (i == 2000)
            {
                const float moved[] { 0.9f };
                wide.setControls (moved);
                baseline.setControls (moved);
            }
            const auto x =
                static_cast<float> (std::sin (0.013 * i) + 0.5 * std::sin (0.71 * i) + (i % 97 == 0 ? 1.0 : 0.0));
            const float a = wide.processSample (x), b = baseline.processSample (x);
            differing += a != b ? 1 : 0;
            energy += static_cast<double> (a) * a;
        }
        EXPECT_EQ (differing, 0) << k << " sections";
        EXPECT_GT (energy, 1e-6) << k << " sections: the network passed nothing";
    }
}
