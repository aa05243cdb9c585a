#pragma once

// Ondrel's voice filter as a netlist: four OTA integrator stages with unity
// buffers and dividers, and a resonance OTA feeding the input node. The
// simulator's tests and benchmark drive it the way a filter-bank compile does.

#include "nq/circuit/NonlinearCircuit.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace nq::test::ondrel
{
/** The 17 part values of the filter (ohms, farads). */
struct FilterParts
{
    double rin, rs;
    std::array<double, 4> c, rg;
    double rq2;
    double rf = 100000.0, rq1 = 100000.0, rl = 1.0e9;
};

/** The seven filter characters: Classic, Spread, Hot, Open, Deep, Starved, Vintage. */
inline const std::array<FilterParts, 7>& characters()
{
    static const std::array<FilterParts, 7> table { {
        { 100000, 220, { 2.4e-10, 2.4e-10, 2.4e-10, 2.4e-10 }, { 220, 220, 220, 220 }, 1000 },
        { 100000, 220, { 6.8e-11, 1.5e-10, 4.7e-10, 1e-9 }, { 220, 220, 220, 220 }, 2200 },
        { 47000, 220, { 2.4e-10, 2.4e-10, 2.4e-10, 2.4e-10 }, { 220, 220, 220, 220 }, 2700 },
        { 100000, 220, { 2.4e-10, 2.4e-10, 2.2e-11, 2.2e-11 }, { 220, 220, 220, 220 }, 1000 },
        { 100000, 220, { 1e-9, 1e-9, 8.2e-10, 6.8e-10 }, { 220, 220, 220, 220 }, 1000 },
        { 22000, 470, { 2.4e-10, 2.4e-10, 2.4e-10, 2.4e-10 }, { 220, 220, 220, 220 }, 1000 },
        { 100000, 220, { 1.8e-10, 2.7e-10, 2.2e-10, 3.3e-10 }, { 220, 270, 220, 180 }, 1000 },
    } };
    return table;
}

inline const FilterParts& classic() { return characters()[0]; }

/** 16 nodes, output 13, 30 elements; OTAs 0-3 are the stages, 4 the resonance. */
inline dsp::circuit::Topology buildTopology (const FilterParts& p)
{
    using namespace dsp::circuit;
    Topology t;
    t.nodeCount = 16;
    t.outputNode = 13;
    t.probeNode = -1;
    t.otas.push_back ({ 5.9e-16, 1.0, false, 7.5, 0.6, true, 0.0, 1.4e-4 });
    const auto add = [&t] (std::int32_t kind, std::int32_t a, std::int32_t b, std::int32_t c, double value)
    { t.elements.push_back ({ kind, a, b, c, 0, value, -1, 0, 0 }); };

    add (inputSource, 1, 0, 0, 0.0);
    add (resistor, 1, 2, 0, p.rin);
    add (resistor, 2, 0, 0, p.rs);
    for (int s = 1; s <= 4; ++s)
    {
        const int n = 3 * s;
        add (transconductanceAmplifier, s == 1 ? 2 : n - 1, n + 2, n, 0.0);
        add (capacitor, n, 0, 0, p.c[static_cast<std::size_t> (s - 1)]);
        add (resistor, n, 0, 0, p.rl);
        add (voltageFollower, n + 1, n, 0, 1.0);
        add (resistor, n + 1, n + 2, 0, p.rf);
        add (resistor, n + 2, 0, 0, p.rg[static_cast<std::size_t> (s - 1)]);
    }
    add (resistor, 13, 15, 0, p.rq1);
    add (resistor, 15, 0, 0, p.rq2);
    add (transconductanceAmplifier, 0, 15, 2, 0.0);
    return t;
}

/** Stage bias that puts a Classic stage's corner at hz. */
inline double biasForCutoff (double hz) { return std::clamp (hz * 3.5517874681230834e-8, 0.0, 0.002); }

/** Resonance bias for an amount 0..1 (loop gain 4.6 at 1). */
inline double biasForResonance (double amount) { return 4.6 * std::clamp (amount, 0.0, 1.0) * 5.222103999999999e-05; }

/** Sets the four stage OTAs and the resonance OTA. */
inline void setControls (dsp::circuit::NonlinearCircuit& circuit, double cutoffHz, double resonance)
{
    for (int i = 0; i < 4; ++i)
        circuit.setExternalBias (i, biasForCutoff (cutoffHz));
    circuit.setExternalBias (4, biasForResonance (resonance));
}

/** The seeded +-5 V noise of a filter-bank compile. */
class Noise
{
public:
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return (static_cast<double> (state >> 8) * 0x1.0p-23 - 1.0) * 5.0;
    }

private:
    std::uint32_t state = 625341585u;
};

/** The two settings of a compile's reference phase: (cutoff Hz, resonance). */
inline constexpr std::array<std::array<double, 2>, 2> referenceSettings { { { 800.0, 0.2 }, { 6000.0, 0.5 } } };

} // namespace nq::test::ondrel
