#include "nq/ampsim/pedals/HeldOtaBias.h"

#include "nq/dsp/circuit/JunctionEquations.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim
{
namespace
{
using dsp::circuit::Element;
using dsp::circuit::Topology;

// A pin's solve: Newton on its node, each step at most a few thermal voltages, to well under a
// nanovolt (the pin moves by millivolts from one chunk to the next).
constexpr int pinSteps = 12;
constexpr double pinStepThermals = 4.0;
constexpr double pinTolerance = 1.0e-10;
// Where a pin's solve starts the first time: about where a junction conducts.
constexpr double pinStart = 0.6;
// The most a pin's bias moves from one knob chunk to the next while an LFO sweeps it (some 1 %).
constexpr double sweptShare = 0.1;

/** The one resistor that alone touches `node` beside the OTA, or null. */
const Element* loneResistorAt (const Topology& t, std::int32_t node, const Element& ota) noexcept
{
    const Element* found = nullptr;
    for (const auto& e : t.elements)
    {
        if (&e == &ota)
            continue;
        const bool touches = e.a == node || e.b == node || e.c == node ||
                             (e.kind == dsp::circuit::transconductanceAmplifier && e.d == node);
        if (!touches)
            continue;
        if (found != nullptr || e.kind != dsp::circuit::resistor || !(e.value > 0.0) || e.a == e.b)
            return nullptr;
        found = &e;
    }
    return found;
}
} // namespace

bool HeldOtaBias::takeOver (Topology& netlist)
{
    pins.clear();
    std::vector<Pin> noted;
    for (const auto& e : netlist.elements)
    {
        if (e.kind != dsp::circuit::transconductanceAmplifier)
            continue;
        if (e.model < 0 || static_cast<std::size_t> (e.model) >= netlist.otas.size())
            return false;
        const auto& model = netlist.otas[static_cast<std::size_t> (e.model)];
        const auto* r = !model.externalBias && e.d > 0 ? loneResistorAt (netlist, e.d, e) : nullptr;
        const std::int32_t feed = r == nullptr ? 0 : r->a == e.d ? r->b : r->a;
        if (feed <= 0 || !(model.biasIs > 0.0) || !(model.biasEmission > 0.0))
            return false;
        noted.push_back ({ feed, 1.0 / r->value, model.biasIs,
                           1.0 / (model.biasEmission * dsp::circuit::thermalVoltage), pinStart });
    }
    if (noted.empty())
        return false;
    // A phaser's stages share their bias driver and their resistor's value: one solve serves them all.
    for (std::size_t k = 0; k < noted.size(); ++k)
        for (std::size_t j = 0; j < k && noted[k].same < 0; ++j)
            if (noted[j].feed == noted[k].feed && noted[j].siemens == noted[k].siemens && noted[j].is == noted[k].is &&
                noted[j].inverseThermal == noted[k].inverseThermal)
                noted[k].same = static_cast<int> (j);
    for (auto& m : netlist.otas)
        m.externalBias = true;
    pins = std::move (noted);
    return true;
}

void HeldOtaBias::reset() noexcept
{
    for (auto& p : pins)
        p = { p.feed, p.siemens, p.is, p.inverseThermal, pinStart, 0.0, 0.0, p.same };
    lastSamples = 0;
    solved = false;
}

void HeldOtaBias::update (dsp::circuit::NonlinearCircuit& circuit, int samples) noexcept
{
    for (std::size_t k = 0; k < pins.size(); ++k)
    {
        auto& p = pins[k];
        if (p.same >= 0)
        {
            const auto& alike = pins[static_cast<std::size_t> (p.same)];
            p.volts = alike.volts;
            p.bias = alike.bias;
            p.given = alike.given;
            circuit.setExternalBias (static_cast<int> (k), p.given);
            continue;
        }
        // The resistor's current into the pin is the junction's: (feed - v) G = is (e^(v / nVT) - 1).
        const double feed = circuit.getNodeVoltage (p.feed);
        const double limit = pinStepThermals / p.inverseThermal;
        double v = std::isfinite (p.volts) ? p.volts : pinStart;
        for (int step = 0; step < pinSteps; ++step)
        {
            double slope = 0.0;
            const double junction = dsp::circuit::junctionlaw::junction (p.is, p.inverseThermal, v, slope);
            const double residual = (feed - v) * p.siemens - junction;
            const double move = std::clamp (residual / (p.siemens + slope), -limit, limit);
            v += move;
            if (std::abs (move) < pinTolerance)
                break;
        }
        p.volts = std::isfinite (v) ? v : pinStart;
        const double bias = std::max ((feed - p.volts) * p.siemens, 0.0);
        const double now = std::isfinite (bias) ? bias : 0.0;
        // The solve is a sample behind the run's first, whose middle is (samples - 1) / 2 on from it.
        // A pin that jumped (its feed switched, not swept) holds its new bias: a line through the jump
        // would overshoot it.
        const bool swept = std::abs (now - p.bias) <= sweptShare * std::max (now, p.bias);
        const double drift = solved && swept && lastSamples > 0 ? (now - p.bias) / lastSamples : 0.0;
        p.bias = now;
        p.given = now + drift * (1.0 + 0.5 * (samples - 1));
        circuit.setExternalBias (static_cast<int> (k), p.given);
    }
    lastSamples = samples;
    solved = true;
}
} // namespace nq::ampsim
