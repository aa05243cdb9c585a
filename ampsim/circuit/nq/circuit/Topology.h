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
     8 "bjt"     bipolar transistor, `model` indexes `transistors`
     9 "jfet"
    10 "opamp"
    11 "photoresistor"
    12 (no name) voltage follower: V(a) = value * V(b), its current enters node a only
    13, 14       reserved for the simulator's own expansion of compound parts
    15 "ota"     transconductance amplifier: a non-inverting input, b inverting, c output,
                 `model` indexes `otas`

    Kinds 8 to 11, 13, 14 and an OTA without external bias are read but not
    simulated yet: a netlist holding them does not prepare. */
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
    std::int32_t a = 0, b = 0, c = 0, d = 0; // node indices (ground is 0); no solved kind uses d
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

/** Ebers-Moll transistor parameters, kept for the circuit pedals. */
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
    from NonlinearCircuit::setExternalBias and the bias and cell fields are
    unused. Self-biased OTAs and output limiting at the rails are not solved
    yet: a netlist using such a model does not prepare. */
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
};

/** The record name of a kind ("R", "ota" ...); empty for kinds without one. */
std::string_view kindName (std::int32_t kind) noexcept;

/** The kind with that record name (compared exactly), if any. */
std::optional<std::int32_t> kindFromName (std::string_view name) noexcept;

} // namespace nq::dsp::circuit
