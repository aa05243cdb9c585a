#include "nq/ampstages/filters/PassiveNetwork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using nq::dsp::filters::PassiveElement;
using nq::dsp::filters::PassiveNetwork;

namespace
{
/** A ladder of k RC low-pass sections from node 1 to node k + 1, each with its corner at 1.6 kHz and
    three times the impedance of the one before, so it loads that one lightly. */
PassiveNetwork::Topology rcLadder (int k)
{
    PassiveNetwork::Topology topology { k + 2, 1, k + 1, {} };
    for (int i = 1; i <= k; ++i)
    {
        topology.elements.push_back ({ PassiveElement::resistor, i, i + 1, 0, 10e3 * std::pow (3.0, i - 1), -1, 0 });
        topology.elements.push_back ({ PassiveElement::capacitor, i + 1, 0, 0, 10e-9 / std::pow (3.0, i - 1), -1, 0 });
    }
    return topology;
}

double ladderGainDb (PassiveNetwork& network, double sampleRate, double hz)
{
    network.reset();
    const int length = static_cast<int> (sampleRate * 0.3);
    double peak = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const auto y = network.processSample (static_cast<float> (std::sin (2.0 * std::numbers::pi * hz * i / sampleRate)));
        if (i > length / 2)
            peak = std::max (peak, static_cast<double> (std::abs (y)));
    }
    return 20.0 * std::log10 (peak);
}
} // namespace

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
            EXPECT_NEAR (ladderGainDb (network, rate, hz), analogue, 0.05) << k << " sections at " << hz << " Hz";
        }
    }
}
