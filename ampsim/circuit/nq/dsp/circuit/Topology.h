#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace nq::dsp::circuit
{
/** Element kinds. The numbers are stored in netlist records and written by
    hand in built-in netlists, so they never change:

     0 "R"       resistor, `value` ohms between a and b
     1 "C"       capacitor, `value` farads between a and b
     2 "L"       inductor, `value` henries between a and b
     3 "pot"     potentiometer, track a to b, wiper on c
     4 "var"     variable resistor (a pot wired as a rheostat) between a and b
     5 "input"   input source driving node a against ground
     6 "supply"  DC source of `value` volts from b to a (V(a) - V(b) = value)
     7 "diode"   diode, anode a, cathode b, `model` indexes `diodes`
     8 "bjt"     bipolar transistor, collector a, base b, emitter c, `model` indexes `transistors`
     9 "jfet"    junction FET, drain a, gate b, source c, `model` indexes `jfets`
    10 "opamp"   operational amplifier, non-inverting input a, inverting b, output c,
                 `model` indexes `opamps`; its rails are the model's, not a supply node
    11 "photoresistor"  light-dependent cell between a and b, lit by a lamp or LED driven
                 by node c (sensed without load), `model` indexes `photocells`
    12 (no name) voltage follower: V(a) = value * V(b), its current enters node a only
    13, 14       reserved for the simulator's own expansion of compound parts
    15 "ota"     transconductance amplifier: a non-inverting input, b inverting, c output,
                 `model` indexes `otas`

    Kinds 13 and 14 are read but not simulated: a netlist holding them does not
    prepare. */
enum ElementKind : std::int32_t
{
    resistor = 0,
    capacitor = 1,
    inductor = 2,
    potentiometer = 3,
    variableResistor = 4,
    inputSource = 5,
    supply = 6,
    diode = 7,
    bipolarTransistor = 8,
    fieldEffectTransistor = 9,
    operationalAmplifier = 10,
    photoresistor = 11,
    voltageFollower = 12,
    reservedKind13 = 13,
    reservedKind14 = 14,
    transconductanceAmplifier = 15,
    numElementKinds = 16
};

/** How a pot or variable resistor maps its position. Without a control
    setter every such element rests where its taper places an unmoved knob:
    linear 0.5, audio 0.1, reverse audio 0.9, toggle 1. */
enum Taper : std::int32_t
{
    linearTaper = 0,
    audioTaper = 1,
    reverseAudioTaper = 2,
    toggleTaper = 3
};

/** One netlist element; which of a, b, c, d are used depends on the kind. */
struct Element
{
    std::int32_t kind = resistor;
    std::int32_t a = 0, b = 0, c = 0, d = 0; // node indices (ground is 0); d only feeds a self-biased OTA
    double value = 0.0;
    std::int32_t control = -1; // -1: no control; pots rest at their taper's position either way
    std::int32_t taper = linearTaper;
    std::int32_t model = 0; // index into the model list of the element's kind
};

/** Shockley diode: i = is * (exp (v / (emission * VT)) - 1). */
struct DiodeModel
{
    double is = 1.0e-14;
    double emission = 1.0;
};

/** Ebers-Moll transistor in its transport form: forward and reverse junction
    currents is * (exp (v / (emission * VT)) - 1), base currents those over
    betaF and betaR. `leakage` is the collector-base leakage in amperes (a
    germanium transistor's ICBO), flowing like a reverse-biased junction's. */
struct TransistorModel
{
    bool pnp = false;
    double is = 1.0e-14;
    double betaF = 100.0;
    double betaR = 1.0;
    double emission = 1.0;
    double leakage = 0.0;
};

/** Transconductance amplifier. With `externalBias` the bias current comes
    from NonlinearCircuit::setExternalBias; without, it is the current into the
    bias pin at node d, a junction to ground: biasIs * (exp (V(d) /
    (biasEmission * VT)) - 1). `limitToRails` clamps the output softly
    between railLow and railHigh. The cell fields are not used by the solver. */
struct OtaModel
{
    double biasIs = 0.0;
    double biasEmission = 1.0;
    bool limitToRails = false;
    double railHigh = 0.0; // volts
    double railLow = 0.0; // volts
    bool externalBias = true;
    double cellOhms = 0.0;
    double cellAmps = 0.0;
};

/** Square-law junction FET: off below pinch-off, Idss at Vgs 0, the triode
    region below saturation, the channel-length modulation lambda (1/V).
    `pinchOff` is the magnitude of the gate voltage that closes the channel. */
struct JfetModel
{
    bool pChannel = false;
    double idss = 3.0e-3; // amperes
    double pinchOff = 2.0; // volts
    double lambda = 0.0; // 1/volts
};

/** Op-amp macro model: a differential stage whose current is limited (the
    slew rate) into a dominant pole (open-loop gain, gain-bandwidth), then an
    output stage with its resistance that bends softly into the rails. */
struct OpAmpModel
{
    double gain = 2.0e5; // open-loop, volts per volt
    double gainBandwidth = 3.0e6; // Hz
    double slewRate = 13.0e6; // volts per second
    double outputOhms = 75.0;
    double railHigh = 7.5; // volts
    double railLow = 1.5; // volts
};

/** Light-dependent resistor and the lamp or LED that lights it. Brightness
    rises linearly from 0 at `onVolts` to 1 at `fullVolts` on the drive node,
    follows with the lamp's lag (first order, `lampSeconds`; 0 for an LED),
    and the cell follows the light with its own fast attack and slow release;
    its resistance moves from `darkOhms` to `litOhms` on a log scale. */
struct PhotocellModel
{
    double darkOhms = 1.0e6;
    double litOhms = 5.0e3;
    double onVolts = 0.0;
    double fullVolts = 1.0;
    double lampSeconds = 0.0;
    double attackSeconds = 0.005;
    double releaseSeconds = 0.1;
};

/** The netlist record that NonlinearCircuit::prepare takes. */
struct Topology
{
    std::int32_t nodeCount = 0; // ground is node 0 and counts
    std::int32_t outputNode = 0;
    std::int32_t probeNode = -1; // -1: none; prepare checks it, the solve does not use it
    std::vector<Element> elements;
    std::vector<DiodeModel> diodes;
    std::vector<TransistorModel> transistors;
    std::vector<OtaModel> otas;
    std::vector<JfetModel> jfets;
    std::vector<OpAmpModel> opamps;
    std::vector<PhotocellModel> photocells;
};

/** Where a knob's position (0 to 1, clamped; not a number is 0) sets the
    fraction of a pot or variable resistor: linear x, audio (81^x - 1) / 80,
    reverse audio 1 - (81^(1-x) - 1) / 80, toggle 0 below 0.5 and 1 above. */
double taperFraction (std::int32_t taper, double position) noexcept;

/** The record name of a kind ("R", "ota" ...); empty for kinds without one. */
std::string_view kindName (std::int32_t kind) noexcept;

/** The kind with that record name (compared exactly), if any. */
std::optional<std::int32_t> kindFromName (std::string_view name) noexcept;

} // namespace nq::dsp::circuit
