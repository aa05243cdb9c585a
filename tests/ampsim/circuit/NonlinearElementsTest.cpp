/*
 * Builds small netlists of OTAs or diodes, runs them through NonlinearCircuit and holds the solved
 * voltages against formulas worked out by hand. The OTA tests prepare the circuit first, then set
 * the bias by OTA index, then feed samples; capacitor charge carries over from one run to the next
 * on the same circuit. Apart from the bias tests, they also require that getUnconvergedSamples
 * stays at zero, so a close answer from an unfinished solve does not pass.
 */
#include "CircuitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace nq::test::circuit;

namespace
{
constexpr double otaScale = 0.051704; // 2 VT

/** An externally biased OTA charging a capacitor, its output fed back to its inverting input. */
Topology otaOnePole (double farads)
{
    // The OTA's output current goes into node 2, which is also its inverting input, so the loop
    // settles where the output equals the input.
    auto t = netlist (
        3, 2,
        { part (inputSource, 1, 0), part (transconductanceAmplifier, 1, 2, 0.0, 2), part (capacitor, 2, 0, farads) });
    t.otas = { biasedOta() };
    return t;
}

/** Five OTA one-poles on one input; the output is the last. */
Topology fiveOtas()
{
    Topology t;
    // Node 0 is ground and node 1 the input, which leaves nodes 2 to 6 for the five outputs.
    t.nodeCount = 7;
    t.outputNode = 6;
    // One model entry serves all five elements; setExternalBias counts elements, not models.
    t.otas = { biasedOta() };
    t.elements.push_back (part (inputSource, 1, 0));
    for (std::int32_t n = 2; n <= 6; ++n)
    {
        t.elements.push_back (part (transconductanceAmplifier, 1, n, 0.0, n));
        t.elements.push_back (part (capacitor, n, 0, 1.0e-9));
    }
    return t;
}
} // namespace

TEST (CircuitOta, SmallSignalsSeeAOnePoleWithTheCornerOfTheBiasCurrent)
{
    struct Case
    {
        double rate, bias, farads;
    };
    const Case cases[] = { { 48000.0, 1.0e-6, 1.0e-9 },
                           { 44100.0, 3.5517874681230834e-5, 2.4e-10 },
                           { 96000.0, 2.0e-4, 1.0e-8 } };
    const double amplitude = 1.0e-6; // far inside the tanh's linear range
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        // Corner Ibias / (2 VT 2 pi C): time constant C 2 VT / Ibias.
        const double k = 2.0 * c.farads * otaScale / c.bias * c.rate;
        // The trapezoidal rule turns the one-pole into these coefficients, with a gain of 2 b0 /
        // (1 + a1) = 1 at DC. The first case gives k = 4.96, b0 = 0.168 and a1 = -0.665. The
        // second gives k = 0.031, below one, so a1 turns positive and the response alternates in
        // sign from sample to sample.
        const double b0 = 1.0 / (1.0 + k), a1 = (1.0 - k) / (1.0 + k);
        for (const auto& shape : { impulse (3000), step (3000) })
        {
            // A new circuit for each shape, so the charge left by the impulse does not leak into
            // the step.
            NonlinearCircuit circuit;
            circuit.prepare (c.rate, otaOnePole (c.farads));
            ASSERT_TRUE (circuit.isValid());
            circuit.setExternalBias (0, c.bias);
            std::vector<double> input;
            for (double v : shape)
                input.push_back (v * amplitude);
            const auto got = run (circuit, input);
            // The reference takes the unscaled shape because it is linear; the circuit's output is
            // divided by the amplitude instead.
            const auto want = firstOrder (b0, b0, a1, shape);
            for (std::size_t i = 0; i < got.size(); ++i)
                ASSERT_NEAR (got[i] / amplitude, want[i], 1.0e-6) << i;
            EXPECT_EQ (circuit.getUnconvergedSamples(), 0);
        }
    }
}

TEST (CircuitOta, LargeStepsSlewAtBiasOverCapacitance)
{
    const double rate = 48000.0, bias = 1.0e-6, farads = 1.0e-9;
    NonlinearCircuit circuit;
    circuit.prepare (rate, otaOnePole (farads));
    circuit.setExternalBias (0, bias);
    const auto out = run (circuit, step (40, 1.0));
    // While the output is far below the input the tanh is saturated and the
    // capacitor charges at a constant rate (the first sample averages in the
    // current of zero before the step).
    const double perSample = bias / farads / rate;
    EXPECT_NEAR (out[0], 0.5 * perSample, 1.0e-9);
    // One sample adds 1e-6 / 1e-9 / 48000 = 0.0208 V, so out[19] is about 0.41 V. The remaining
    // 0.59 V is over eleven times 2 VT, where the tanh is still within 1e-9 of one.
    for (std::size_t i = 1; i < 20; ++i)
        ASSERT_NEAR (out[i] - out[i - 1], perSample, perSample * 1.0e-6) << i;
    EXPECT_EQ (circuit.getUnconvergedSamples(), 0);
}

// A refused value must switch the OTA off, not leave the old bias in place: with the old one the
// output would go on climbing towards 1 V.
TEST (CircuitOta, RefusedBiasCurrentsAreStoredAsZero)
{
    for (double refused : { -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        SCOPED_TRACE (refused);
        NonlinearCircuit circuit;
        circuit.prepare (48000.0, otaOnePole (1.0e-9));
        circuit.setExternalBias (0, 1.0e-6);
        // Nine and a half slewing samples of 0.0208 V make about 0.2 V, well clear of both zero
        // and the input, so a hold can be told from a discharge or further charging.
        const auto charged = run (circuit, step (10, 1.0)).back();
        ASSERT_GT (charged, 0.05);
        circuit.setExternalBias (0, refused);
        // The trapezoid spends one more sample on the old current, then the
        // capacitor holds its charge.
        const double held = run (circuit, step (2, 1.0)).back();
        for (double y : run (circuit, step (50, 1.0)))
            ASSERT_NEAR (y, held, 1.0e-12);
    }
}

TEST (CircuitOta, BiasOfAnOtaThatIsNotThereChangesNothing)
{
    NonlinearCircuit plain, poked;
    plain.prepare (48000.0, fiveOtas());
    poked.prepare (48000.0, fiveOtas());
    ASSERT_TRUE (plain.isValid());
    for (int i = 0; i < 5; ++i)
    {
        // Different biases give each node its own path, so a change to one OTA cannot hide behind
        // another.
        plain.setExternalBias (i, 1.0e-6 * (i + 1));
        poked.setExternalBias (i, 1.0e-6 * (i + 1));
    }
    // 1 mA is at least 200 times the biases in use, so it would show wherever it landed. Index 5
    // is the first one past the end.
    poked.setExternalBias (9, 1.0e-3);
    poked.setExternalBias (5, 1.0e-3);
    poked.setExternalBias (-1, 1.0e-3);
    for (int i = 0; i < 500; ++i)
    {
        const double x = 0.2 * std::sin (0.01 * i);
        // Exact equality is meant: both circuits do the same arithmetic. The inner nodes are
        // compared too, as the output alone shows only the last OTA.
        ASSERT_EQ (plain.processSample ({ &x, 1 }), poked.processSample ({ &x, 1 })) << i;
        for (int node = 2; node <= 6; ++node)
            ASSERT_EQ (plain.getNodeVoltage (node), poked.getNodeVoltage (node));
    }
}

TEST (CircuitDiode, ForwardBiasedDiodeMeetsItsResistor)
{
    const double is = 2.52e-9, emission = 1.752, vt = 0.025852;
    for (double volts : { 0.2, 5.0, 50.0 })
    {
        SCOPED_TRACE (volts);
        auto t = netlist (
            3, 2,
            { part (supply, 1, 0, volts), part (resistor, 1, 2, 1000.0), part (diode, 2, 0, 0.0, 0, linearTaper, 0) });
        t.diodes = { { is, emission } };
        NonlinearCircuit circuit;
        circuit.prepare (48000.0, t);
        ASSERT_TRUE (circuit.isValid());
        const double v = circuit.processSample ({});
        // The expected current includes a conductance of 1e-12 S across the junction next to the
        // exponential law. At 50 V the resistor passes about 49 mA and the diode sits near 0.76 V.
        const double diodeAmps = is * (std::exp (v / (emission * vt)) - 1.0) + 1.0e-12 * v;
        EXPECT_NEAR ((volts - v) / 1000.0, diodeAmps, 1.0e-9 * volts / 1000.0);
        EXPECT_EQ (circuit.getUnconvergedSamples(), 0);
    }
}

TEST (CircuitDiode, ClipperHoldsLoudSignalsNearTheJunctionVoltage)
{
    // The two diodes lie in opposite directions across the capacitor, so both half waves are
    // limited.
    auto t = netlist (3, 2,
                      { part (inputSource, 1, 0), part (resistor, 1, 2, 4700.0), part (capacitor, 2, 0, 1.0e-9),
                        part (diode, 2, 0), part (diode, 0, 2) });
    t.diodes = { { 2.52e-9, 1.752 } };
    NonlinearCircuit circuit;
    circuit.prepare (48000.0, t);
    ASSERT_TRUE (circuit.isValid());
    double peak = 0.0;
    for (int i = 0; i < 4800; ++i)
    {
        // The extra 30 V lasts one sample and lands where the sine is at -4.5 V, so the solver has
        // to follow a jump to 25.5 V and back.
        const double x = 9.0 * std::sin (2.0 * 3.141592653589793 * 220.0 * i / 48000.0) + (i == 1000 ? 30.0 : 0.0);
        const double y = circuit.processSample ({ &x, 1 });
        ASSERT_TRUE (std::isfinite (y));
        peak = std::max (peak, std::abs (y));
    }
    EXPECT_GT (peak, 0.5);
    EXPECT_LT (peak, 1.0);
    EXPECT_EQ (circuit.getUnconvergedSamples(), 0);
}
