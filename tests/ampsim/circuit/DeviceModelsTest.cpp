// The transistors, FETs, op-amps, photocells and self-biased OTAs against hand figures.
#include "CircuitTestSupport.h"

#include "nq/dsp/circuit/DeviceEquations.h"
#include "nq/dsp/circuit/NetlistReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

using namespace nq::test::circuit;

namespace
{
constexpr double vt = 0.025852;

Element withModel (Element e, std::int32_t model)
{
    e.model = model;
    return e;
}

/** A common-emitter stage on a 9 V (or -9 V) supply: divider bias 100k / 22k,
    4k7 collector, 1k emitter. Nodes: 1 supply, 2 base, 3 collector, 4 emitter. */
Topology commonEmitter (bool pnp)
{
    const double volts = pnp ? -9.0 : 9.0;
    auto t =
        netlist (5, 3,
                 { part (supply, 1, 0, volts), part (resistor, 1, 2, 100e3), part (resistor, 2, 0, 22e3),
                   part (resistor, 1, 3, 4.7e3), part (resistor, 4, 0, 1e3), part (bipolarTransistor, 3, 2, 0.0, 4) });
    t.transistors = { TransistorModel { pnp, 1.0e-14, 200.0, 2.0, 1.0, 0.0 } };
    return t;
}

/** Sine gain of a prepared one-input circuit at a frequency: output over input amplitude, after settling. */
double sineGain (NonlinearCircuit& circuit, double rate, double hz, double amplitude, double settleSeconds,
                 double measureSeconds)
{
    const auto settle = static_cast<int> (settleSeconds * rate);
    const auto measure = static_cast<int> (measureSeconds * rate);
    double peak = 0.0, offset = 0.0;
    for (int i = 0; i < settle + measure; ++i)
    {
        const double x = amplitude * std::sin (2.0 * std::numbers::pi * hz * i / rate);
        const double y = circuit.processSample ({ &x, 1 });
        if (i == 0)
            offset = y;
        if (i >= settle)
            peak = std::max (peak, std::abs (y - offset));
    }
    return peak / amplitude;
}
} // namespace

TEST (CircuitDevices, CommonEmitterBiasMatchesTheHandFiguresAndThePnpMirrorsIt)
{
    // Hand figures: Thevenin source into the base, forward current found by bisection.
    const double beta = 200.0, vth = 9.0 * 22.0 / 122.0, rth = 100e3 * 22e3 / 122e3;
    double low = 0.0, high = 1e-2;
    for (int i = 0; i < 200; ++i)
    {
        const double f = 0.5 * (low + high);
        const double vbe = vth - f / beta * rth - f * (1.0 + 1.0 / beta) * 1e3;
        (1e-14 * (std::exp (vbe / vt) - 1.0) > f ? low : high) = f;
    }
    const double collector = 9.0 - low * 4.7e3, emitter = low * (1.0 + 1.0 / beta) * 1e3;

    NonlinearCircuit npn, pnp;
    npn.prepare (48000.0, commonEmitter (false));
    pnp.prepare (48000.0, commonEmitter (true));
    ASSERT_TRUE (npn.isValid());
    ASSERT_TRUE (pnp.isValid());
    EXPECT_NEAR (npn.getNodeVoltage (3), collector, 0.01 * collector);
    EXPECT_NEAR (npn.getNodeVoltage (4), emitter, 0.01 * emitter);
    for (int node = 1; node <= 4; ++node)
        EXPECT_NEAR (pnp.getNodeVoltage (node), -npn.getNodeVoltage (node), 1e-9) << node;
}

TEST (CircuitDevices, JfetPassesIdssAtZeroGateVoltageAndNothingPastPinchOff)
{
    // Nodes: 1 supply 9 V, 2 drain behind 100 ohms, 3 gate held by a second supply.
    for (const double gate : { 0.0, -2.5 })
        for (const bool p : { false, true })
        {
            const double sign = p ? -1.0 : 1.0;
            auto t = netlist (4, 2,
                              { part (supply, 1, 0, sign * 9.0), part (resistor, 1, 2, 100.0),
                                part (supply, 3, 0, sign * gate), part (fieldEffectTransistor, 2, 3, 0.0, 0) });
            t.jfets = { JfetModel { p, 3e-3, 2.0, 0.0 } };
            NonlinearCircuit c;
            c.prepare (48000.0, t);
            ASSERT_TRUE (c.isValid());
            const double drainAmps = sign * (sign * 9.0 - c.getNodeVoltage (2)) / 100.0;
            EXPECT_NEAR (drainAmps, gate == 0.0 ? 3e-3 : 0.0, 1e-8) << gate << " " << p;
        }
}

TEST (CircuitDevices, OpAmpGainOfTenIsFlatThenFallsAtTheBandwidthAndStaysInsideItsRails)
{
    // Non-inverting, 9k over 1k: node 1 input, 2 output, 3 inverting input.
    const auto amplifier = []
    {
        auto t = netlist (4, 2,
                          { part (inputSource, 1, 0), part (operationalAmplifier, 1, 3, 0.0, 2),
                            part (resistor, 2, 3, 9e3), part (resistor, 3, 0, 1e3) });
        t.opamps = { OpAmpModel { 2e5, 3e6, 13e6, 75.0, 4.5, -4.5 } };
        return t;
    };
    NonlinearCircuit c;
    c.prepare (48000.0, amplifier());
    ASSERT_TRUE (c.isValid());
    EXPECT_NEAR (20.0 * std::log10 (sineGain (c, 48000.0, 1000.0, 0.1, 0.01, 0.01)), 20.0, 0.1);

    const double fast = 64.0 * 3e5;
    c.prepare (fast, amplifier());
    EXPECT_NEAR (sineGain (c, fast, 3e5, 0.01, 2e-5, 2e-5), 10.0 / std::sqrt (2.0), 0.1 * 10.0 / std::sqrt (2.0));

    c.prepare (48000.0, amplifier());
    double lowest = 0.0, highest = 0.0;
    for (int i = 0; i < 4800; ++i)
    {
        const double x = std::sin (2.0 * std::numbers::pi * 100.0 * i / 48000.0);
        const double y = c.processSample ({ &x, 1 });
        lowest = std::min (lowest, y);
        highest = std::max (highest, y);
    }
    EXPECT_LT (highest, 4.5);
    EXPECT_GT (highest, 4.0);
    EXPECT_GT (lowest, -4.5);
    EXPECT_LT (lowest, -4.0);
    EXPECT_EQ (c.getUnconvergedSamples(), 0);
}

TEST (CircuitDevices, PhotocellMovesBetweenDarkAndLitWithItsAttackAndReleaseTimes)
{
    // Node 1 signal into the cell, node 2 its load, node 3 the lamp drive from a second input.
    auto t = netlist (4, 2,
                      { part (inputSource, 1, 0), part (inputSource, 3, 0), part (photoresistor, 1, 2, 0.0, 3),
                        part (resistor, 2, 0, 10e3), part (resistor, 3, 0, 1e3) });
    t.photocells = { PhotocellModel { 1e6, 5e3, 0.0, 1.0, 0.0, 0.005, 0.1 } };
    const double rate = 48000.0;
    NonlinearCircuit c;
    c.prepare (rate, t);
    ASSERT_TRUE (c.isValid());
    EXPECT_NEAR (c.getPhotocellOhms (0), 1e6, 1e-3);

    // The log resistance covers 63 % of its way within one time constant.
    const auto timeToCover = [&] (double drive)
    {
        const double from = std::log (c.getPhotocellOhms (0)), to = std::log (drive > 0.5 ? 5e3 : 1e6);
        for (int i = 1; i < 10 * 48000; ++i)
        {
            const double in[] = { 0.0, drive };
            c.processSample (in);
            if (std::abs (std::log (c.getPhotocellOhms (0)) - from) >= 0.632 * std::abs (to - from))
                return i / rate;
        }
        return 1e9;
    };
    EXPECT_NEAR (timeToCover (1.0), 0.005, 0.0005);
    for (int i = 0; i < 4800; ++i)
    {
        const double in[] = { 0.0, 1.0 };
        c.processSample (in);
    }
    EXPECT_NEAR (c.getPhotocellOhms (0), 5e3, 1.0);
    EXPECT_NEAR (timeToCover (0.0), 0.1, 0.01);
}

TEST (CircuitDevices, SelfBiasedOtaGainFollowsItsBiasCurrent)
{
    // Node 1 signal, node 2 output into 10k, node 3 control, node 4 the bias pin behind 100k.
    auto t =
        netlist (5, 2,
                 { part (inputSource, 1, 0), part (inputSource, 3, 0), part (transconductanceAmplifier, 1, 0, 0.0, 2),
                   part (resistor, 2, 0, 10e3), part (resistor, 3, 4, 100e3) });
    t.elements[2].d = 4;
    t.otas = { OtaModel { 5.9e-16, 1.0, false, 0.0, 0.0, false, 0.0, 0.0 } };
    double gains[2], bias[2];
    const double controls[2] = { 2.0, 6.0 };
    for (int k = 0; k < 2; ++k)
    {
        NonlinearCircuit c;
        c.prepare (48000.0, t);
        ASSERT_TRUE (c.isValid());
        double peak = 0.0;
        for (int i = 0; i < 4800; ++i)
        {
            const double in[] = { 1e-3 * std::sin (2.0 * std::numbers::pi * 1000.0 * i / 48000.0), controls[k] };
            peak = std::max (peak, std::abs (c.processSample (in)));
        }
        gains[k] = peak / 1e-3;
        bias[k] = (controls[k] - c.getNodeVoltage (4)) / 100e3;
    }
    EXPECT_NEAR (gains[1] / gains[0], bias[1] / bias[0], 0.02 * bias[1] / bias[0]);
    EXPECT_NEAR (gains[0], bias[0] / (2.0 * vt) * 10e3, 0.02 * gains[0]);
}

TEST (CircuitDevices, KnobsMovePotsThroughTheirTapers)
{
    const std::pair<std::int32_t, double (*) (double)> tapers[] = {
        { linearTaper, [] (double x) { return x; } },
        { audioTaper, [] (double x) { return (std::pow (81.0, x) - 1.0) / 80.0; } },
        { reverseAudioTaper, [] (double x) { return 1.0 - (std::pow (81.0, 1.0 - x) - 1.0) / 80.0; } },
        { toggleTaper, [] (double x) { return x < 0.5 ? 0.0 : 1.0; } },
    };
    for (const auto& [taper, expected] : tapers)
    {
        // A pot as a divider: track from the input to ground, wiper out into nothing.
        auto t = netlist (3, 2, { part (inputSource, 1, 0), part (potentiometer, 1, 0, 1e9, 2, taper) });
        t.elements[1].control = 0;
        NonlinearCircuit c;
        c.prepare (48000.0, t);
        for (const double x : { 0.0, 0.2, 0.5, 0.7, 1.0 })
        {
            EXPECT_NEAR (taperFraction (taper, x), expected (x), 1e-12);
            c.setControl (0, x);
            const double in = 1.0;
            // The one-ohm ends keep the far ends a billionth off.
            EXPECT_NEAR (c.processSample ({ &in, 1 }), expected (x), 1e-8) << taper << " " << x;
        }
    }
    EXPECT_EQ (taperFraction (linearTaper, std::nan ("")), 0.0);
    EXPECT_EQ (taperFraction (audioTaper, 3.0), 1.0);
}

TEST (CircuitDevices, PortSolveHoldsTheFullSolvesOperatingPoint)
{
    // A transistor, an op-amp, a FET and diodes at rest: the per-sample solve through the ports must
    // stay on the operating point found by the full nodal solve.
    auto t = commonEmitter (false);
    t.nodeCount = 9;
    t.elements.push_back (part (supply, 5, 0, 4.5));
    t.elements.push_back (part (inputSource, 6, 0));
    t.elements.push_back (withModel (part (operationalAmplifier, 5, 7, 0.0, 8), 0));
    t.elements.push_back (part (resistor, 8, 7, 100e3));
    t.elements.push_back (part (resistor, 6, 7, 10e3));
    t.elements.push_back (part (diode, 8, 7));
    t.elements.push_back (part (diode, 7, 8));
    t.elements.push_back (part (fieldEffectTransistor, 1, 0, 0.0, 3));
    t.diodes = { DiodeModel { 2.52e-9, 1.75 } };
    t.jfets = { JfetModel { false, 3e-3, 2.0, 0.01 } };
    t.opamps = { OpAmpModel {} };
    NonlinearCircuit c;
    c.prepare (48000.0, t);
    ASSERT_TRUE (c.isValid());
    double rest[9];
    for (int n = 1; n < 9; ++n)
        rest[n] = c.getNodeVoltage (n);
    for (int i = 0; i < 1000; ++i)
    {
        const double zero = 0.0;
        c.processSample ({ &zero, 1 });
    }
    for (int n = 1; n < 9; ++n)
        EXPECT_NEAR (c.getNodeVoltage (n), rest[n], 1e-9) << n;
    EXPECT_EQ (c.getUnconvergedSamples(), 0);
}

TEST (CircuitDevices, ReaderTakesTheNewModelListsAndNamesAMissingField)
{
    const auto good = readNetlist (R"({ "nodes": 4, "output": 2, "elements": [ { "kind": "input", "a": 1 },
        { "kind": "opamp", "a": 1, "b": 2, "c": 2 }, { "kind": "jfet", "a": 3, "b": 0, "c": 0 },
        { "kind": "photoresistor", "a": 3, "b": 0, "c": 2 }, { "kind": "R", "a": 3, "b": 0, "value": 1e3 } ],
        "jfets": [ { "pChannel": true, "idss": 0.005, "pinchOff": 3, "lambda": 0.02 } ],
        "opamps": [ { "gain": 1e5, "gainBandwidth": 1e6, "slewRate": 5e5, "outputOhms": 50, "railHigh": 8, "railLow": 1 } ],
        "photocells": [ { "darkOhms": 2e6, "litOhms": 1e3, "onVolts": 1.7, "fullVolts": 3, "lampSeconds": 0,
                          "attackSeconds": 0.01, "releaseSeconds": 0.2 } ] })");
    ASSERT_TRUE (good.has_value()) << good.error().message;
    EXPECT_TRUE (good->jfets[0].pChannel);
    EXPECT_EQ (good->opamps[0].slewRate, 5e5);
    EXPECT_EQ (good->photocells[0].onVolts, 1.7);
    NonlinearCircuit c;
    c.prepare (48000.0, *good);
    EXPECT_TRUE (c.isValid());

    const auto bad =
        readNetlist (R"({ "nodes": 3, "output": 2, "elements": [ { "kind": "opamp", "a": 1, "b": 2, "c": 2 } ],
        "opamps": [ { "gain": 1e5, "gainBandwidth": 1e6, "outputOhms": 50, "railHigh": 8, "railLow": 1 } ] })");
    ASSERT_FALSE (bad.has_value());
    EXPECT_EQ (bad.error().message, "Netlist: opamp 0: \"slewRate\" is missing");
}

// The devices' inline exponentials and tanh keep the low digits near zero, where a comparator or an
// LFO's Schmitt trigger decides when it switches, as well as far out.
TEST (CircuitDevices, CurrentsFollowTheirLawsToRoundingNearZeroAndFarOut)
{
    using namespace nq::dsp::circuit;
    struct Law
    {
        const char* name;
        Device device;
        double (*current) (const Device&, double);
        double floor; // the law's own rounding where it subtracts 1 from an exponential (amperes)
    };
    auto device = [] (DeviceType type, std::initializer_list<double> p)
    {
        Device d;
        d.type = type;
        std::copy (p.begin(), p.end(), d.p);
        return d;
    };
    const Law laws[] = {
        { "ota", device (DeviceType::ota, { 1.0e-3 }),
          [] (const Device& d, double v) { return d.p[0] * std::tanh (v / (2.0 * thermalVoltage)); }, 0.0 },
        { "op-amp input", device (DeviceType::opampInput, { 0.2, 0.138 }),
          [] (const Device& d, double v) { return d.p[1] * std::tanh (d.p[0] * v / d.p[1]); }, 0.0 },
        { "op-amp output", device (DeviceType::opampOutput, { 1.0 / 75.0, 4.5, 3.0 }),
          [] (const Device& d, double v) { return d.p[0] * (d.p[1] + d.p[2] * std::tanh (v / d.p[2])); }, 0.0 },
        { "diode", device (DeviceType::diode, { 2.52e-9, 1.752 * thermalVoltage }),
          [] (const Device& d, double v)
          {
              // Past 80 thermal voltages the law goes on as a straight line.
              const double x = v / d.p[1];
              return d.p[0] * (x > 80.0 ? std::exp (80.0) * (1.0 + x - 80.0) - 1.0 : std::exp (x) - 1.0);
          },
          2.52e-9 * 4.0e-16 },
    };
    const double volts[] = { 1.0e-12, 3.0e-9, 1.0e-6, 2.0e-4, 3.0e-3, 0.02, 0.1, 0.4, 0.7, 1.5, 2.9, 6.0 };
    for (const auto& law : laws)
        for (const double magnitude : volts)
            for (const double v : { magnitude, -magnitude })
            {
                double current = 0.0, slopes[4] {};
                evaluateDevice (law.device, &v, &current, slopes);
                const double expected = law.current (law.device, v);
                EXPECT_NEAR (current, expected, 5.0e-13 * std::abs (expected) + law.floor)
                    << law.name << " at " << v << " V";
            }
}

TEST (CircuitDevices, RailClampFollowsItsSoftplusAcrossBothKnees)
{
    // 0.1 S past each rail, its knee 50 mV wide: from far inside (nothing flows), through the knee's
    // far side where the softplus is its exponential alone, across the knee and well past the rail.
    using namespace nq::dsp::circuit;
    Device clamp;
    clamp.type = DeviceType::railClamp;
    clamp.p[0] = 9.0;
    clamp.p[1] = -9.0;
    const auto softPlus = [] (double x) { return x > 30.0 ? x : std::log1p (std::exp (x)); };
    const auto law = [&] (double v)
    { return 0.1 * 0.05 * (softPlus ((v - 9.0) / 0.05) - softPlus ((-9.0 - v) / 0.05)); };
    const double fromRail[] = { -3.0, -2.4, -1.9, -1.84, -1.8, -1.2, -0.6, -0.2, -0.03, 0.0, 0.02, 0.1, 0.5, 2.0 };
    for (const double offset : fromRail)
        for (const double v : { 9.0 + offset, -9.0 - offset })
        {
            double current = 0.0, slopes[4] {};
            evaluateDevice (clamp, &v, &current, slopes);
            const double expected = law (v);
            EXPECT_NEAR (current, expected, 1.0e-12 * std::abs (expected) + 1.0e-15) << v << " V";
        }
}

// The one pass over every device (an op-amp's stages side by side, a transistor's junctions
// together) against each device evaluated on its own, and its AVX2 form against its baseline one bit
// for bit.
namespace
{
/** A device at these ports and slopes, prepared as the circuit prepares it. */
Device placedDevice (DeviceType type, std::int32_t ports, std::int32_t firstPort, std::int32_t slopeOffset,
                     std::initializer_list<double> p)
{
    Device d;
    d.type = type;
    d.ports = ports;
    d.firstPort = firstPort;
    d.slopeOffset = slopeOffset;
    std::copy (p.begin(), p.end(), d.p);
    prepareDevice (d);
    return d;
}
} // namespace

TEST (DevicePass, GivesEachDeviceItsOwnCurrentsAndSlopesWhereverItsPortsSit)
{
    // An op-amp (input, output, rail clamp), a leaky transistor, a diode pair, a diode and an OTA,
    // their ports and slope blocks one after another.
    std::vector<Device> devices {
        placedDevice (DeviceType::opampInput, 1, 0, 0, { 0.2, 0.138 }),
        placedDevice (DeviceType::opampOutput, 1, 1, 1, { 1.0 / 75.0, 4.5, 3.0 }),
        placedDevice (DeviceType::railClamp, 1, 2, 2, { 9.0, -9.0 }),
        placedDevice (DeviceType::bjt, 2, 3, 3, { 1.0e-14, thermalVoltage, 2.0e-9, 0.3, 0.7 }),
        placedDevice (DeviceType::diodePair, 2, 5, 7, { 2.52e-9, 1.752 * thermalVoltage }),
        placedDevice (DeviceType::diode, 1, 7, 11, { 4.0e-9, 1.9 * thermalVoltage }),
        placedDevice (DeviceType::ota, 1, 8, 12, { 1.0e-3 }),
        placedDevice (DeviceType::selfBiasedOta, 2, 9, 13, { 1.0e-14, thermalVoltage }),
        placedDevice (DeviceType::selfBiasedOta, 2, 11, 17, { 5.9e-16, 1.2 * thermalVoltage }),
        placedDevice (DeviceType::jfet, 2, 13, 21, { 2.5e-4, 2.0, 0.01, 1.0 }),
        placedDevice (DeviceType::jfet, 2, 15, 25, { 7.5e-4, 1.0, 0.02, -1.0 }),
        placedDevice (DeviceType::jfet, 2, 17, 29, { 1.0e-3, 3.0, 0.0, 1.0 }),
        placedDevice (DeviceType::jfet, 2, 19, 33, { 5.0e-4, 1.5, 0.015, -1.0 }),
    };
    devices[0].sideBySide = Device::SideBySide::opampStages;
    devices[7].sideBySide = Device::SideBySide::otas;
    devices[9].sideBySide = Device::SideBySide::jfets;
    devices[11].sideBySide = Device::SideBySide::jfets;
    constexpr std::size_t ports = 21, slopes = 37;

    // Per case the port voltages: tanh arguments either side of where its series ends and far into
    // saturation, junctions off, on, past the straight-line continuation and far reversed, a diode
    // pair sharing one voltage and not, a clamp inside and past its rail; two self-biased OTAs side
    // by side, their inputs either side of the series' end and saturated, their bias pins off, on
    // and one past the continuation; four JFETs side by side (two pairs: the four lanes of one
    // pass), n- and p-channels, each pinched off, in its triode and saturated regions and with its
    // drain and source swapped, the lanes of a case in different regions.
    const std::vector<std::vector<double>> cases {
        { 1.0e-7,  0.1, 0.1,  0.6, -3.0, 0.3,  -0.3, 0.5, 1.0e-3, 1.0e-4, 0.55,
          -2.0e-3, 0.6, -0.5, 0.3, 0.2,  -2.0, -3.5, 0.4, -0.3,   0.6 },
        { 0.0862,  0.374, 0.374, 0.55, 0.45, -0.62, 0.62, -0.2, -6.4e-3, 6.5e-3, 0.5,
          -6.4e-3, 0.62,  -2.5,  1.0,  0.0,  0.4,   -1.0, 0.5,  0.5,     -3.0 },
        { -0.0866, -0.376, -0.376, 2.5,   -20.0, 0.8, -0.7, 4.0, 0.02, 0.03, 0.58,
          -0.04,   2.5,    -0.3,   -0.25, -0.5,  0.0, 0.0,  5.0, 1.5,  -0.2 },
        { 3.0,  25.0, 25.0, -30.0, 2.4, 0.0, 0.0,  0.0,  -0.5, 1.5, -0.3,
          -2.0, 0.0,  0.5,  4.0,   1.5, 0.5, -2.0, -1.0, 0.0,  0.0 },
        { -1.0e-3, -9.2,  -9.2, 0.0, 0.0, 2.0, -2.0, 0.65, 0.0,  0.0, 0.0,
          0.02,    -30.0, -2.0, 0.0, 0.0, 0.0, -1.5, 0.0,  -1.0, -0.2 },
    };
    for (std::size_t c = 0; c < cases.size(); ++c)
    {
        const auto& v = cases[c];
        ASSERT_EQ (v.size(), ports);
        std::vector<double> current (ports, -1.0), slope (slopes, -1.0);
        evaluateDevices (devices, v.data(), current.data(), slope.data(), true, true);
        std::vector<double> baselineCurrent (ports, -1.0), baselineSlope (slopes, -1.0);
        evaluateDevices (devices, v.data(), baselineCurrent.data(), baselineSlope.data(), false, true);
        EXPECT_EQ (0, std::memcmp (current.data(), baselineCurrent.data(), ports * sizeof (double))) << "case " << c;
        EXPECT_EQ (0, std::memcmp (slope.data(), baselineSlope.data(), slopes * sizeof (double))) << "case " << c;
        for (const auto& d : devices)
        {
            const auto first = static_cast<std::size_t> (d.firstPort);
            const auto offset = static_cast<std::size_t> (d.slopeOffset);
            const auto n = static_cast<std::size_t> (d.ports);
            double own[2] {}, ownSlopes[4] {};
            evaluateDevice (d, v.data() + first, own, ownSlopes);
            for (std::size_t k = 0; k < n; ++k)
                EXPECT_DOUBLE_EQ (current[first + k], own[k])
                    << "case " << c << ", device " << static_cast<int> (d.type) << ", port " << k;
            for (std::size_t k = 0; k < n * n; ++k)
                EXPECT_DOUBLE_EQ (slope[offset + k], ownSlopes[k])
                    << "case " << c << ", device " << static_cast<int> (d.type) << ", slope " << k;
        }
    }
}

TEST (DevicePass, AnOutputStageWithItsClampGivesWhatTheDevicePassGives)
{
    // An LFO comparator's stage (rails 1.5 and 7.5 V) and its clamp at three half swings, on one
    // voltage: far inside, where the tanh's series ends, near and past either rail, far past the
    // softplus's straight line, and not a number.
    const std::vector<Device> devices {
        placedDevice (DeviceType::opampOutput, 1, 0, 0, { 1.0 / 75.0, 4.5, 3.0 }),
        placedDevice (DeviceType::railClamp, 1, 1, 1, { 9.0, -9.0 }),
    };
    for (const double v :
         { 0.0, 1.0e-7, 0.374, -0.376, 2.0, 6.4, 6.6, 8.7, 9.0, 9.04, 9.3, 10.6, 12.0, -6.6, -9.02, -9.5, -12.0, 30.0 })
    {
        const double voltages[2] { v, v };
        double want[2] {}, wantSlopes[2] {};
        evaluateDevices (devices, voltages, want, wantSlopes);
        double got[2] {}, gotSlopes[2] {};
        evaluateOutputStage (devices, v, got, gotSlopes);
        EXPECT_NEAR (got[0], want[0], 1.0e-14 * std::abs (want[0])) << v << " V";
        EXPECT_NEAR (gotSlopes[0], wantSlopes[0], 1.0e-12 * wantSlopes[0] + 1.0e-300) << v << " V";
        EXPECT_NEAR (got[1], want[1], 1.0e-12) << v << " V";
        EXPECT_NEAR (gotSlopes[1], wantSlopes[1], 1.0e-12 * wantSlopes[1] + 1.0e-300) << v << " V";
    }
    double got[2] {}, gotSlopes[2] {};
    evaluateOutputStage (devices, std::nan (""), got, gotSlopes);
    EXPECT_FALSE (std::isfinite (got[0]) && std::isfinite (got[1]));
}

TEST (DevicePass, AnOutputStagesCurrentsStayWithinTheirBendOfTheirTangent)
{
    // The comparator's stage and clamp as above, about voltages inside, at the tanh's knee, on either
    // rail's softplus and past its straight line: within the reach the bound gives, the weighted
    // currents leave their tangent by no more than half the bend times the distance squared (plus the
    // roughness), and their slope moves by no more than the bend times the distance.
    const std::vector<Device> devices {
        placedDevice (DeviceType::opampOutput, 1, 0, 0, { 1.0 / 75.0, 4.5, 3.0 }),
        placedDevice (DeviceType::railClamp, 1, 1, 1, { 9.0, -9.0 }),
    };
    const double gains[][2] { { -40.86, 8.18 }, { 1.0e3, -50.0 }, { 0.5, 2.0e4 } };
    int bounded = 0;
    for (const auto& g : gains)
        for (const double v : { 0.0, 0.3, 2.0, 3.5, 6.6, 8.9, 9.0, 9.04, 9.3, 10.6, 12.0, -8.95, -9.02, -9.5, -12.0 })
        {
            double at[2] {}, slopes[2] {};
            evaluateOutputStage (devices, v, at, slopes);
            const auto bend = outputStageBend (devices, v, slopes, g[0], g[1]);
            ASSERT_GE (bend.reach, 0.0);
            if (bend.reach == 0.0)
                continue;
            ++bounded;
            for (const double share : { -1.0, -0.6, -0.25, -0.05, 0.01, 0.1, 0.4, 0.8, 1.0 })
            {
                const double away = share * bend.reach, r = std::abs (away);
                double there[2] {}, thereSlopes[2] {};
                evaluateOutputStage (devices, v + away, there, thereSlopes);
                const double zt = bend.tanhRate * r, zc = bend.clampRate * r;
                const double most = bend.tanhBend * (1.0 + zt + zt * zt) + bend.clampBend * (1.0 + zc + zc * zc);
                double off = 0.0, turn = 0.0;
                for (int k = 0; k < 2; ++k)
                {
                    off += g[k] * (there[k] - (at[k] + slopes[k] * away));
                    turn += g[k] * (thereSlopes[k] - slopes[k]);
                }
                EXPECT_LE (std::abs (off), 0.5 * most * r * r + bend.roughness) << v << " V, " << away << " V on";
                EXPECT_LE (std::abs (turn), most * r + 1.0e-12) << v << " V, " << away << " V on";
            }
        }
    EXPECT_GT (bounded, 30);
}

TEST (DevicePass, FourHeldOtasInLanesGiveEachItsOwnCurrentsAndSlopesToTheBit)
{
    // Four externally biased OTAs in a row (a phaser's stages), their ports apart and their biases
    // different; per case their inputs: at zero, either side of where the tanh series ends, far into
    // saturation and past where tanh is 1, of both signs, and not a number.
    std::vector<Device> devices {
        placedDevice (DeviceType::ota, 1, 0, 0, { 1.0e-3 }),
        placedDevice (DeviceType::ota, 1, 2, 1, { 2.5e-4 }),
        placedDevice (DeviceType::ota, 1, 3, 2, { 0.0 }),
        placedDevice (DeviceType::ota, 1, 5, 3, { 7.0e-5 }),
    };
    devices[0].sideBySide = Device::SideBySide::otaQuad;
    const double y = 2.0 * thermalVoltage; // the input where tanh's argument is 1
    const std::vector<std::vector<double>> cases {
        { 0.0, 0.0, -0.0, 0.0, 0.0, 0.0 },
        { 0.1249 * y, 0.0, -0.1251 * y, 0.125 * y, 0.0, -0.05 * y },
        { 3.0 * y, 0.0, -19.9 * y, 20.1 * y, 0.0, -400.0 * y },
        { 1.0e-9, 0.0, -2.0e-12, 0.7 * y, 0.0, std::numeric_limits<double>::quiet_NaN() },
    };
    for (std::size_t c = 0; c < cases.size(); ++c)
    {
        const auto& v = cases[c];
        std::vector<double> current (v.size(), -1.0), slope (4, -1.0);
        evaluateDevices (devices, v.data(), current.data(), slope.data(), true, true);
        for (const auto& d : devices)
        {
            double own = 0.0, ownSlope = 0.0;
            evaluateDevice (d, v.data() + d.firstPort, &own, &ownSlope);
            const auto first = static_cast<std::size_t> (d.firstPort);
            const auto offset = static_cast<std::size_t> (d.slopeOffset);
            EXPECT_EQ (0, std::memcmp (&current[first], &own, sizeof (double))) << "case " << c << ", port " << first;
            EXPECT_EQ (0, std::memcmp (&slope[offset], &ownSlope, sizeof (double)))
                << "case " << c << ", port " << first;
        }
    }
}
