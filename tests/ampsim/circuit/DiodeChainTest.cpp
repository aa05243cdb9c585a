// Two like diodes in series through a node of their own, solved as one device from its table: the
// table against a bisection of the inner node in long double, the netlist shapes that make a chain, and
// a clipper's samples with the chain one device against the same netlist with its inner node solved.
#include "CircuitTestSupport.h"

#include "nq/dsp/circuit/DiodeChain.h"
#include "nq/dsp/circuit/DiodeChainTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::test::circuit
{
namespace
{
constexpr double siliconIs = 2.52e-9, siliconThermal = 1.752 * 0.025852;

long double shockley (const DiodeChainLaw& law, long double v)
{
    const long double x = v / law.thermal;
    if (x > 80.0L)
        return law.is * (std::exp (80.0L) * (1.0L + x - 80.0L) - 1.0L);
    return law.is * std::expm1 (std::max (x, -700.0L));
}

/** The chain's current at u by bisection of the inner node's balance, from the law alone. */
long double referenceCurrent (const DiodeChainLaw& law, double u)
{
    long double low = std::min (0.0, u), high = std::max (0.0, u);
    const auto balance = [&] (long double w)
    { return shockley (law, w) + law.firstSiemens * w - shockley (law, u - w) - law.secondSiemens * (u - w); };
    for (int k = 0; k < 200 && high - low > 0.0L; ++k)
    {
        const long double middle = 0.5L * (low + high);
        if (middle <= low || middle >= high)
            break;
        (balance (middle) > 0.0L ? high : low) = middle;
    }
    const long double w = 0.5L * (low + high);
    return shockley (law, w) + law.firstSiemens * w;
}

// An asymmetric clipper's chain (1M across the diode at its anode end), one with its resistor across
// the other diode, and one bare.
const DiodeChainLaw chainLaws[] = {
    { siliconIs, siliconThermal, 1.0e-6, 0.0 },
    { siliconIs, siliconThermal, 0.0, 1.0e-5 },
    { siliconIs, siliconThermal, 0.0, 0.0 },
};

TEST (DiodeChainTable, FollowsTheInnerNodeSolvedThroughBothKneesAndBeyondTheTable)
{
    // Far in reverse (past the table), the other diode's knee, below and through the chain's knee
    // (two junctions' worth), hard conduction and past the table's end.
    const double voltages[] = { -4.0, -1.2, -0.65, -0.45, -0.05, 0.0, 0.02, 0.4, 0.75, 0.9, 1.05, 1.3, 2.5, 3.6, 5.0 };
    for (const auto& law : chainLaws)
    {
        const auto table = DiodeChainTable::shared (law);
        EXPECT_LT (table->errorBound(), 1.0e-9);
        for (const double u : voltages)
        {
            SCOPED_TRACE (testing::Message() << "g1 " << law.firstSiemens << " g2 " << law.secondSiemens << " u " << u);
            double slope = 0.0;
            const double i = table->current (u, slope);
            const auto reference = static_cast<double> (referenceCurrent (law, u));
            EXPECT_NEAR (i, reference, 1.0e-8 * std::abs (reference) + 1.0e-16);
            // The slope against a centred difference of the reference.
            constexpr double h = 1.0e-6;
            const auto difference =
                static_cast<double> ((referenceCurrent (law, u + h) - referenceCurrent (law, u - h)) / (2.0L * h));
            EXPECT_NEAR (slope, difference, 1.0e-4 * std::abs (difference) + 1.0e-13);
        }
    }
    double slope = 0.0;
    EXPECT_TRUE (std::isnan (DiodeChainTable::shared (chainLaws[0])->current (std::nan (""), slope)));
}

/** The asymmetric clipper: a note through 1k into node 2, D1 from 2 to ground, D3 (3 -> 2) and D2
    (0 -> 3) with 1M across D2, 1M on 2, a 100k and 3n3 filter after it to the output, 4. */
Topology asymmetricClipper()
{
    auto t = netlist (5, 4,
                      { part (inputSource, 1, 0), part (resistor, 1, 2, 1000.0), part (resistor, 2, 0, 1.0e6),
                        part (diode, 2, 0), part (diode, 0, 3), part (diode, 3, 2), part (resistor, 3, 0, 1.0e6),
                        part (resistor, 2, 4, 1.0e5), part (capacitor, 4, 0, 3.3e-9) });
    t.diodes = { DiodeModel { siliconIs, 1.752 } };
    return t;
}

TEST (DiodeChain, IsFoundOnlyWhereItsInnerNodeHoldsNothingElse)
{
    const auto found = findDiodeChain (asymmetricClipper(), 3);
    ASSERT_TRUE (found.has_value());
    EXPECT_EQ (found->anode, 0);
    EXPECT_EQ (found->cathode, 2);
    EXPECT_EQ (found->first, 4u);
    EXPECT_EQ (found->second, 5u);
    EXPECT_DOUBLE_EQ (found->firstSiemens, 1.0e-6);
    EXPECT_EQ (found->secondSiemens, 0.0);

    struct Case
    {
        const char* name;
        void (*change) (Topology&);
    };
    const Case refused[] = {
        { "a capacitor on the inner node", [] (Topology& t) { t.elements.push_back (part (capacitor, 3, 0, 1e-9)); } },
        { "the inner node is the output", [] (Topology& t) { t.outputNode = 3; } },
        { "diodes of two models",
          [] (Topology& t)
          {
              t.diodes.push_back (t.diodes[0]);
              t.elements[5].model = 1;
          } },
        { "both diodes into the node", [] (Topology& t) { std::swap (t.elements[5].a, t.elements[5].b); } },
        { "a resistor to a third node", [] (Topology& t) { t.elements[6].b = 4; } },
        { "a third diode on it", [] (Topology& t) { t.elements.push_back (part (diode, 3, 4)); } },
    };
    for (const auto& c : refused)
    {
        auto t = asymmetricClipper();
        c.change (t);
        EXPECT_FALSE (findDiodeChain (t, 3).has_value()) << c.name;
    }
    EXPECT_FALSE (findDiodeChain (asymmetricClipper(), 2).has_value()) << "a node of three diodes";
}

TEST (DiodeChain, ClipsAsTheNetlistWithItsInnerNodeSolved)
{
    // A loud note clipped both ways at 96 kHz, chain as one device and not: the same samples within
    // a few nanovolts, both sides of the clip reached.
    std::vector<double> input (4000);
    for (std::size_t k = 0; k < input.size(); ++k)
        input[k] = 4.0 * std::sin (2.0 * std::numbers::pi * 330.0 * static_cast<double> (k) / 96000.0);
    std::vector<double> outputs[2];
    for (const bool chains : { true, false })
    {
        NonlinearCircuit circuit;
        circuit.setDiodeChains (chains);
        circuit.prepare (96000.0, asymmetricClipper());
        ASSERT_TRUE (circuit.isValid());
        outputs[chains ? 0 : 1] = run (circuit, input);
        EXPECT_EQ (circuit.getUnconvergedSamples(), 0);
    }
    double largest = 0.0, smallest = 0.0, worst = 0.0;
    for (std::size_t k = 0; k < input.size(); ++k)
    {
        largest = std::max (largest, outputs[1][k]);
        smallest = std::min (smallest, outputs[1][k]);
        worst = std::max (worst, std::abs (outputs[0][k] - outputs[1][k]));
    }
    EXPECT_GT (largest, 0.4);
    EXPECT_LT (smallest, -0.8); // the chain's side clips about twice as far out
    EXPECT_LT (worst, 1.0e-8);
}
} // namespace
} // namespace nq::test::circuit
