/*
 * Describes the parts of the OTA filter and derives a netlist and key figures from their values.
 * One index, 0 to 16, ties the table rows to the struct fields through field(), and getValue,
 * setValue and validate rest on that order. The same values feed buildTopology and the closed-form
 * divider, cutoff and loop-gain formulas; the loop gain of the first character calibrates the
 * resonance control.
 */
#include "nq/wave/circuit/OtaCascadeComponents.h"

#include <algorithm>
#include <cmath>

namespace nq::wave::circuit
{
namespace
{
using K = ComponentKind;
// Row order must match field(). Ranges run from a fiftieth of the default to fifty times it, as in
// 2000 to 5000000 around 100000; rl alone spans a hundredth to ten times.
constexpr std::array<ComponentInfo, 17> table { {
    { "rin", "Rin", K::resistor, 2000, 5000000, 100000, -1 },
    { "rs", "Rs", K::resistor, 4.4, 11000, 220, -1 },
    { "c1", "C1", K::capacitor, 4.8e-12, 1.2e-8, 2.4e-10, 0 },
    { "rf1", "Rf1", K::resistor, 2000, 5000000, 100000, 0 },
    { "rg1", "Rg1", K::resistor, 4.4, 11000, 220, 0 },
    { "c2", "C2", K::capacitor, 4.8e-12, 1.2e-8, 2.4e-10, 1 },
    { "rf2", "Rf2", K::resistor, 2000, 5000000, 100000, 1 },
    { "rg2", "Rg2", K::resistor, 4.4, 11000, 220, 1 },
    { "c3", "C3", K::capacitor, 4.8e-12, 1.2e-8, 2.4e-10, 2 },
    { "rf3", "Rf3", K::resistor, 2000, 5000000, 100000, 2 },
    { "rg3", "Rg3", K::resistor, 4.4, 11000, 220, 2 },
    { "c4", "C4", K::capacitor, 4.8e-12, 1.2e-8, 2.4e-10, 3 },
    { "rf4", "Rf4", K::resistor, 2000, 5000000, 100000, 3 },
    { "rg4", "Rg4", K::resistor, 4.4, 11000, 220, 3 },
    { "rq1", "Rq1", K::resistor, 2000, 5000000, 100000, -1 },
    { "rq2", "Rq2", K::resistor, 20, 50000, 1000, -1 },
    { "rl", "Rl", K::resistor, 10000000, 10000000000, 1000000000, -1 },
} };

double* field (OtaCascadeComponents& c, int index) noexcept
{
    if (index < 0 || index > 16)
        return nullptr;
    if (index == 0)
        return &c.rin;
    if (index == 1)
        return &c.rs;
    if (index <= 13)
    {
        // Index 7 gives (7 - 2) / 3 = 1 with remainder 2, so it is rg[1], the row "rg2".
        const auto s = static_cast<std::size_t> ((index - 2) / 3);
        switch ((index - 2) % 3)
        {
            case 0: return &c.c[s];
            case 1: return &c.rf[s];
            default: return &c.rg[s];
        }
    }
    return index == 14 ? &c.rq1 : index == 15 ? &c.rq2 : &c.rl;
}

// rf, rq1 and rl are not passed and keep the struct's defaults.
OtaCascadeComponents character (double rin, double rs, std::array<double, 4> c, std::array<double, 4> rg, double rq2)
{
    OtaCascadeComponents parts;
    parts.rin = rin;
    parts.rs = rs;
    parts.c = c;
    parts.rg = rg;
    parts.rq2 = rq2;
    return parts;
}

// The first row equals the struct's defaults and is the reference for resonanceAmpsPerLoopGain, so
// changing it shifts the resonance calibration for all characters.
const std::array<OtaCascadeComponents, characterCount> characters {
    character (100000, 220, { 2.4e-10, 2.4e-10, 2.4e-10, 2.4e-10 }, { 220, 220, 220, 220 }, 1000),
    character (100000, 220, { 6.8e-11, 1.5e-10, 4.7e-10, 1e-9 }, { 220, 220, 220, 220 }, 2200),
    character (47000, 220, { 2.4e-10, 2.4e-10, 2.4e-10, 2.4e-10 }, { 220, 220, 220, 220 }, 2700),
    character (100000, 220, { 2.4e-10, 2.4e-10, 2.2e-11, 2.2e-11 }, { 220, 220, 220, 220 }, 1000),
    character (100000, 220, { 1e-9, 1e-9, 8.2e-10, 6.8e-10 }, { 220, 220, 220, 220 }, 1000),
    character (22000, 470, { 2.4e-10, 2.4e-10, 2.4e-10, 2.4e-10 }, { 220, 220, 220, 220 }, 1000),
    character (100000, 220, { 1.8e-10, 2.7e-10, 2.2e-10, 3.3e-10 }, { 220, 270, 220, 180 }, 1000),
};
} // namespace

std::span<const ComponentInfo> components() noexcept { return table; }

int findComponent (std::string_view id) noexcept
{
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].id == id)
            return static_cast<int> (i);
    return -1;
}

double getValue (const OtaCascadeComponents& c, int index) noexcept
{
    // The const_cast only lets both accessors share field(); nothing is written through this
    // pointer. An index outside the table reads as 0.0.
    const auto* p = field (const_cast<OtaCascadeComponents&> (c), index);
    return p != nullptr ? *p : 0.0;
}

void setValue (OtaCascadeComponents& c, int index, double value) noexcept
{
    if (auto* p = field (c, index))
        *p = value;
}

int validate (const OtaCascadeComponents& c) noexcept
{
    for (int i = 0; i < 17; ++i)
    {
        const double v = getValue (c, i);
        const auto& info = table[static_cast<std::size_t> (i)];
        // NaN compares false with both bounds, so it takes the isfinite test to catch it.
        if (!std::isfinite (v) || v < info.minimum || v > info.maximum)
            return i;
    }
    return -1;
}

dsp::circuit::Topology buildTopology (const OtaCascadeComponents& p)
{
    using namespace dsp::circuit;
    Topology t;
    t.nodeCount = 16;
    t.outputNode = 13;
    t.probeNode = -1;
    t.otas.push_back ({ 5.9e-16, 1.0, false, 7.5, 0.6, true, 0.0, 1.4e-4 });
    const auto add = [&t] (std::int32_t kind, std::int32_t a, std::int32_t b, std::int32_t c, double value) {
        t.elements.push_back ({ kind, a, b, c, 0, value, -1, 0, 0 });
    };

    add (inputSource, 1, 0, 0, 0.0);
    add (resistor, 1, 2, 0, p.rin);
    add (resistor, 2, 0, 0, p.rs);
    // Stage s owns three nodes: 3s holds the capacitor, 3s + 1 the buffered voltage, 3s + 2 the
    // divider tap. Stage 2 has 6, 7 and 8 and takes its input from 5, the tap of stage 1; stage
    // 4's buffer is node 13, the output.
    for (int s = 1; s <= 4; ++s)
    {
        const int n = 3 * s;
        const auto i = static_cast<std::size_t> (s - 1);
        add (transconductanceAmplifier, s == 1 ? 2 : n - 1, n + 2, n, 0.0);
        add (capacitor, n, 0, 0, p.c[i]);
        add (resistor, n, 0, 0, p.rl);
        add (voltageFollower, n + 1, n, 0, 1.0);
        add (resistor, n + 1, n + 2, 0, p.rf[i]);
        add (resistor, n + 2, 0, 0, p.rg[i]);
    }
    add (resistor, 13, 15, 0, p.rq1);
    add (resistor, 15, 0, 0, p.rq2);
    // Added after the four stages so that it stays OTA 4. It feeds the tap at node 15 back into
    // the input node 2.
    add (transconductanceAmplifier, 0, 15, 2, 0.0);
    return t;
}

double dividerRatio (const OtaCascadeComponents& c, int stage) noexcept
{
    const auto s = static_cast<std::size_t> (std::clamp (stage, 0, 3));
    return c.rg[s] / (c.rf[s] + c.rg[s]);
}

double stageCutoffHz (const OtaCascadeComponents& c, int stage, double biasAmps) noexcept
{
    const auto s = static_cast<std::size_t> (std::clamp (stage, 0, 3));
    // The constant is 2 VT x 2 pi. With the default parts about 35.5 microamps gives 1 kHz; a
    // capacitor of 1e-9 brings the same bias down to 240 Hz.
    return dividerRatio (c, stage) * biasAmps / (0.3248658131224133 * c.c[s]);
}

double resonanceLoopGain (const OtaCascadeComponents& c, double biasAmps) noexcept
{
    // At low frequency each stage settles with its own tap close to its input, so the dividers of
    // stages 1 to 3 cancel and only the last one remains.
    return (c.rin * c.rs / (c.rin + c.rs)) * (biasAmps / 0.051704) * (c.rq2 / (c.rq1 + c.rq2)) / dividerRatio (c, 3);
}

const OtaCascadeComponents& characterComponents (int index) noexcept
{
    return characters[static_cast<std::size_t> (std::clamp (index, 0, characterCount - 1))];
}

double OtaCascadeCalibration::resonanceAmpsPerLoopGain() noexcept
{
    // Loop gain is proportional to bias, so the reciprocal at 1 A is the amps per unit of gain:
    // about 5.22e-5, which puts full resonance, a gain of 4.6, near 0.24 mA.
    static const double ampsPerLoopGain = 1.0 / resonanceLoopGain (characters[0], 1.0);
    return ampsPerLoopGain;
}
} // namespace nq::wave::circuit
