/*
 * Runs the four-stage OTA filter netlist through NonlinearCircuit and checks what a ladder of this
 * kind must do: unity at DC, a quarter at the corner, oscillation above a loop gain of four, and
 * convergence under loud input. Each test prepares a circuit, sets cutoff and resonance, then
 * feeds samples. The circuit keeps its state between calls of peakOf, so calls whose result is
 * dropped serve to let it settle.
 */
#include "nq/dsp/circuit/NonlinearCircuit.h"
#include "nq/wave/circuit/OtaCascadeComponents.h"
#include "nq/wave/circuit/OtaCascadeReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using nq::dsp::circuit::NonlinearCircuit;
namespace ondrel = nq::wave::circuit;

namespace
{
constexpr double pi = 3.141592653589793;

// Advances the circuit by the given samples and returns the largest absolute output. The offset
// shifts only the input's index, so a second call can continue a sine without a phase jump.
double peakOf (NonlinearCircuit& circuit, int samples, double (*input) (int), int offset)
{
    double peak = 0.0;
    for (int i = 0; i < samples; ++i)
    {
        const double x = input (offset + i);
        peak = std::max (peak, std::abs (circuit.processSample ({ &x, 1 })));
    }
    return peak;
}

double silence (int) { return 0.0; }
double shortPulse (int i) { return i < 24 ? 0.01 : 0.0; }
// The rate is fixed at 48 kHz here, so the circuit must be prepared at that rate for the tone to
// be 1 kHz.
double sine1k (int i) { return 0.01 * std::sin (2.0 * pi * 1000.0 * i / 48000.0); }
double oneVolt (int) { return 1.0; }
} // namespace

TEST (CircuitOndrelFilter, NetlistIsAccepted)
{
    const auto t = ondrel::buildTopology (ondrel::characterComponents (0));
    EXPECT_EQ (t.nodeCount, 16);
    // The later tests read nodes 12 and 13 by number and so depend on this layout.
    EXPECT_EQ (t.elements.size(), 30u);
    NonlinearCircuit circuit;
    circuit.prepare (48000.0, t);
    EXPECT_TRUE (circuit.isValid());
}

TEST (CircuitOndrelFilter, DcSettlesToUnityLessTheLeak)
{
    NonlinearCircuit circuit;
    circuit.prepare (48000.0, ondrel::buildTopology (ondrel::characterComponents (0)));
    ondrel::setNetlistControls (circuit, 1000.0, 0.0);
    // One second is thousands of time constants of a 1 kHz corner, so node 13 has reached its
    // final value.
    peakOf (circuit, 48000, oneVolt, 0);
    EXPECT_NEAR (circuit.getNodeVoltage (13), 0.997, 0.0015);
    EXPECT_LT (circuit.getNodeVoltage (13), 1.0);
    EXPECT_EQ (circuit.getUnconvergedSamples(), 0);
}

// A one-pole passes 1/sqrt(2) at its corner, and four in a row pass (1/sqrt(2))^4 = 1/4.
TEST (CircuitOndrelFilter, FourStagesAtTheirCornerPassAQuarter)
{
    NonlinearCircuit circuit;
    circuit.prepare (48000.0, ondrel::buildTopology (ondrel::characterComponents (0)));
    ondrel::setNetlistControls (circuit, 1000.0, 0.0);
    peakOf (circuit, 9600, sine1k, 0);
    // The first 200 cycles let the transient die; the next 20 are measured from index 9600 on.
    // With 48 samples per cycle the sampled peak misses the crest by at most about 0.2 percent,
    // inside the 2 percent allowed.
    const double peak = peakOf (circuit, 960, sine1k, 9600);
    EXPECT_NEAR (peak / 0.01, 0.25, 0.25 * 0.02);
    EXPECT_EQ (circuit.getUnconvergedSamples(), 0);
}

TEST (CircuitOndrelFilter, ResonanceRingsOutBelowLoopGainFourAndOscillatesAbove)
{
    struct Case
    {
        double resonance;
        bool oscillates;
    };
    for (const auto& c : { Case { 0.86, false }, Case { 0.88, true } })
    {
        SCOPED_TRACE (c.resonance);
        NonlinearCircuit circuit;
        circuit.prepare (48000.0, ondrel::buildTopology (ondrel::characterComponents (0)));
        ondrel::setNetlistControls (circuit, 1000.0, c.resonance);
        const double early = peakOf (circuit, 4800, shortPulse, 0);
        // So close to the threshold the ringing changes slowly, hence two seconds of silence
        // before the late level is taken.
        peakOf (circuit, 4800 * 20, silence, 0);
        const double late = peakOf (circuit, 4800, silence, 0);
        const double latest = peakOf (circuit, 4800, silence, 0);
        ASSERT_GT (early, 0.0);
        if (c.oscillates)
        {
            EXPECT_GT (late, 30.0 * early);
            EXPECT_NEAR (latest / late, 1.0, 0.02); // steady, held by the OTAs' saturation
        }
        else
        {
            EXPECT_LT (late, 0.01 * early);
        }
        EXPECT_EQ (circuit.getUnconvergedSamples(), 0);
    }
}

TEST (CircuitOndrelFilter, ReferencePhaseConvergesForEveryCharacterAndRate)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int character = 0; character < ondrel::characterCount; ++character)
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, character " << character);
            NonlinearCircuit circuit;
            circuit.prepare (rate, ondrel::buildTopology (ondrel::characterComponents (character)));
            ASSERT_TRUE (circuit.isValid());
            ondrel::ReferenceNoise noise;
            double largest = 0.0;
            for (const auto& [cutoff, resonance] : ondrel::referenceSettings)
            {
                // The controls change on the running circuit, so the second setting starts from
                // the charges the first one left.
                ondrel::setNetlistControls (circuit, cutoff, resonance);
                for (int i = 0; i < static_cast<int> (0.02 * rate); ++i)
                {
                    const double x = noise.next();
                    const double y = circuit.processSample ({ &x, 1 });
                    // This has to be checked on each sample: std::max keeps its first argument
                    // when the second is not a number, so largest would hide it.
                    ASSERT_TRUE (std::isfinite (y));
                    largest = std::max (largest, std::abs (y));
                }
            }
            EXPECT_EQ (circuit.getUnconvergedSamples(), 0);
            EXPECT_GT (largest, 0.01); // the filter passed signal
        }
}

TEST (CircuitOndrelFilter, SaturatedOtasStillConvergeAtFullResonance)
{
    // Full resonance with a +-5 V square swept from 30 Hz to 18 kHz drives
    // every OTA deep into its tanh, as the hardest filter-bank check does.
    for (int character = 0; character < ondrel::characterCount; ++character)
    {
        SCOPED_TRACE (character);
        NonlinearCircuit circuit;
        circuit.prepare (48000.0, ondrel::buildTopology (ondrel::characterComponents (character)));
        const int n = 2400;
        for (int k = 0; k < n; ++k)
        {
            // The cutoff moves on every sample, from 30 Hz through about 735 Hz halfway to just
            // under 18 kHz.
            ondrel::setNetlistControls (circuit, 30.0 * std::pow (600.0, static_cast<double> (k) / n), 1.0);
            // Bit 6 flips every 64 samples, which makes a 375 Hz square wave.
            const double x = (k & 64) != 0 ? -5.0 : 5.0;
            ASSERT_TRUE (std::isfinite (circuit.processSample ({ &x, 1 })));
        }
        EXPECT_EQ (circuit.getUnconvergedSamples(), 0);
        // Two nodes are summed so that one of them crossing zero at the last sample does not look
        // like a dead filter.
        EXPECT_GT (std::abs (circuit.getNodeVoltage (13)) + std::abs (circuit.getNodeVoltage (12)), 0.1);
    }
}
