/*
 * Solves small netlists of sources, resistors, capacitors, inductors, pots and a voltage follower,
 * and holds the result to values worked out by hand. A test describes its parts with `netlist`,
 * whose first two arguments are the node count, ground (node 0) included, and the output node.
 * `prepare` then has to leave a valid circuit before anything is read from it. Node voltages read
 * straight after `prepare` show the operating point, while those read after `processSample` belong
 * to the sample just solved.
 */
#include "CircuitTestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

using namespace nq::test::circuit;

namespace
{
constexpr double rates[] = { 44100.0, 48000.0, 96000.0 };

// The size check comes first because the loop indexes both vectors by the length of `got`. A
// failed ASSERT returns from this helper only, so the calling test carries on with its next check.
void expectSameSamples (const std::vector<double>& got, const std::vector<double>& want, double tolerance)
{
    ASSERT_EQ (got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_NEAR (got[i], want[i], tolerance) << "sample " << i;
}
} // namespace

// Nothing here sets the floating-point mode, so this passes only if the thread running the tests
// already flushes denormals.
TEST (CircuitLinearElements, TestsRunWithDenormalsFlushed)
{
    EXPECT_TRUE (juce::FloatVectorOperations::areDenormalsDisabled());
}

TEST (CircuitLinearElements, ResistorCapacitorLowPassIsTheBilinearTransform)
{
    const double r = 1000.0, c = 1.0e-6;
    for (double rate : rates)
    {
        SCOPED_TRACE (rate);
        // The bilinear transform turns RCs into k(1 - z^-1)/(1 + z^-1), giving H = (1 + z^-1)/((1
        // + k) + (1 - k)z^-1). At 48 kHz k is 96, so b0 = 1/97 and a1 = -95/97, and the gain at
        // DC, 2 b0/(1 + a1), is exactly 1.
        const double k = 2.0 * r * c * rate;
        const double b0 = 1.0 / (1.0 + k), a1 = (1.0 - k) / (1.0 + k);
        for (const auto& input : { impulse (2000), step (2000) })
        {
            NonlinearCircuit circuit;
            circuit.prepare (
                rate,
                netlist (3, 2, { part (inputSource, 1, 0), part (resistor, 1, 2, r), part (capacitor, 2, 0, c) }));
            ASSERT_TRUE (circuit.isValid());
            expectSameSamples (run (circuit, input), firstOrder (b0, b0, a1, input), 1.0e-12);
            EXPECT_EQ (circuit.getUnconvergedSamples(), 0);
        }
    }
}

TEST (CircuitLinearElements, ResistorInductorHighPassIsTheBilinearTransform)
{
    const double r = 1000.0, l = 0.1;
    for (double rate : rates)
    {
        SCOPED_TRACE (rate);
        // Here the time constant is L/R, 0.1 ms, so k is 9.6 at 48 kHz. The numerator is k(1 -
        // z^-1), hence b0 and -b0: they cancel at DC and the step's response decays to zero.
        const double k = 2.0 * l / r * rate;
        const double b0 = k / (1.0 + k), a1 = (1.0 - k) / (1.0 + k);
        for (const auto& input : { impulse (2000), step (2000) })
        {
            NonlinearCircuit circuit;
            circuit.prepare (
                rate, netlist (3, 2, { part (inputSource, 1, 0), part (resistor, 1, 2, r), part (inductor, 2, 0, l) }));
            ASSERT_TRUE (circuit.isValid());
            expectSameSamples (run (circuit, input), firstOrder (b0, -b0, a1, input), 1.0e-12);
        }
    }
}

TEST (CircuitLinearElements, SupplyDividerStartsAndStaysAtItsDcValue)
{
    // The capacitor across the lower resistor and the inductor in series with
    // the upper one only hold still if the start is the true operating point.
    NonlinearCircuit circuit;
    circuit.prepare (48000.0,
                     netlist (4, 3,
                              { part (supply, 1, 0, 10.0), part (inductor, 1, 2, 0.5), part (resistor, 2, 3, 3000.0),
                                part (resistor, 3, 0, 1000.0), part (capacitor, 3, 0, 1.0e-6) }));
    ASSERT_TRUE (circuit.isValid());
    // 10 V x 1k/(3k + 1k) is 2.5 V. The inductor carries the divider's 2.5 mA with no drop across
    // it, which leaves node 2 at the full 10 V.
    EXPECT_NEAR (circuit.getNodeVoltage (3), 2.5, 1.0e-12);
    EXPECT_NEAR (circuit.getNodeVoltage (2), 10.0, 1.0e-12);
    for (int i = 0; i < 100; ++i)
        ASSERT_NEAR (circuit.processSample ({}), 2.5, 1.0e-12) << i;
}

TEST (CircuitLinearElements, SupplyPointsFromItsSecondNodeToItsFirst)
{
    NonlinearCircuit circuit;
    // The supply floats between two equal resistors to ground. Its 3 V drives 1.5 mA round the
    // loop, so the nodes sit at +1.5 V and -1.5 V, and reversed polarity would swap the signs.
    circuit.prepare (
        48000.0,
        netlist (3, 2, { part (supply, 1, 2, 3.0), part (resistor, 1, 0, 1000.0), part (resistor, 2, 0, 1000.0) }));
    ASSERT_TRUE (circuit.isValid());
    EXPECT_NEAR (circuit.getNodeVoltage (1), 1.5, 1.0e-12);
    EXPECT_NEAR (circuit.getNodeVoltage (2), -1.5, 1.0e-12);
}

TEST (CircuitLinearElements, PotsAndVariableResistorsRestWhereTheirTaperPlacesAnUnmovedKnob)
{
    struct Case
    {
        std::int32_t taper;
        double wiper; // pot from 10 V to ground, wiper on node 2
        double rheostat; // variable resistor above a 10 kOhm resistor
    };
    // The audio taper leaves a tenth of the track below the wiper, so the pot gives 1 V, and the
    // variable resistor is 1k, giving 10 x 10k/11k. The reverse taper leaves nine tenths, and the
    // toggle the whole 10k.
    const Case cases[] = {
        { linearTaper, 5.0, 10.0 / 1.5 },
        { audioTaper, 1.0, 10.0 / 1.1 },
        { reverseAudioTaper, 9.0, 10.0 / 1.9 },
        { toggleTaper, 10.0 * 10000.0 / 10001.0, 5.0 }, // the upper segment keeps its one-ohm minimum
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.taper);
        NonlinearCircuit pot, rheostat;
        pot.prepare (48000.0,
                     netlist (3, 2, { part (supply, 1, 0, 10.0), part (potentiometer, 1, 0, 10000.0, 2, c.taper) }));
        rheostat.prepare (48000.0,
                          netlist (3, 2,
                                   { part (supply, 1, 0, 10.0), part (variableResistor, 1, 2, 10000.0, 0, c.taper),
                                     part (resistor, 2, 0, 10000.0) }));
        ASSERT_TRUE (pot.isValid());
        ASSERT_TRUE (rheostat.isValid());
        EXPECT_NEAR (pot.processSample ({}), c.wiper, 1.0e-9);
        EXPECT_NEAR (rheostat.processSample ({}), c.rheostat, 1.0e-9);
    }
}

TEST (CircuitLinearElements, FollowerScalesItsInputAndDrivesOnlyItsOwnNode)
{
    // The follower reads the middle of a divider and drives a 10-ohm load: the
    // divider must not feel the load.
    NonlinearCircuit circuit;
    // The follower's first node is its output, the second the one it reads, and the value its
    // gain. The divider halves x and the gain of 2 restores it.
    circuit.prepare (48000.0,
                     netlist (4, 3,
                              { part (inputSource, 1, 0), part (resistor, 1, 2, 1000.0), part (resistor, 2, 0, 1000.0),
                                part (voltageFollower, 3, 2, 2.0), part (resistor, 3, 0, 10.0) }));
    ASSERT_TRUE (circuit.isValid());
    for (int i = 0; i < 200; ++i)
    {
        const double x = 0.7 * std::sin (0.05 * i);
        ASSERT_NEAR (circuit.processSample ({ &x, 1 }), x, 1.0e-12);
        ASSERT_NEAR (circuit.getNodeVoltage (2), 0.5 * x, 1.0e-12);
    }
}

TEST (CircuitLinearElements, NodeReachedOnlyThroughCapacitorsStartsAtZeroAndPasses)
{
    // Two capacitors in series leave their middle node without a DC path; the
    // operating point still exists, and a step divides like a capacitive divider.
    NonlinearCircuit circuit;
    // One current charges both capacitors, so 1 V splits inversely to their values: 0.75 V on 1 µF
    // and 0.25 V on 3 µF, 0.75 µC each. Any starting voltage on node 2 would show as an offset
    // from 0.25.
    circuit.prepare (
        48000.0,
        netlist (3, 2, { part (inputSource, 1, 0), part (capacitor, 1, 2, 1.0e-6), part (capacitor, 2, 0, 3.0e-6) }));
    ASSERT_TRUE (circuit.isValid());
    const double x = 1.0;
    EXPECT_NEAR (circuit.processSample ({ &x, 1 }), 0.25, 1.0e-12);
}
