#pragma once

#include "nq/dsp/circuit/NonlinearCircuit.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace nq::test::circuit
{
using namespace nq::dsp::circuit;

/** An element on nodes a, b (and c) with a value; no control, linear taper, model 0. */
inline Element part (std::int32_t kind, std::int32_t a, std::int32_t b, double value = 0.0, std::int32_t c = 0,
                     std::int32_t taper = linearTaper, std::int32_t model = 0)
{
    return Element { kind, a, b, c, 0, value, -1, taper, model };
}

inline Topology netlist (std::int32_t nodes, std::int32_t output, std::initializer_list<Element> elements)
{
    Topology t;
    t.nodeCount = nodes;
    t.outputNode = output;
    t.elements = elements;
    return t;
}

/** An externally biased OTA model. */
inline OtaModel biasedOta() { return OtaModel { 5.9e-16, 1.0, false, 7.5, 0.6, true, 0.0, 1.4e-4 }; }

/** Runs one input per sample through a prepared circuit. */
inline std::vector<double> run (NonlinearCircuit& circuit, const std::vector<double>& input)
{
    std::vector<double> out;
    out.reserve (input.size());
    for (double x : input)
        out.push_back (circuit.processSample ({ &x, 1 }));
    return out;
}

/** First-order recursion y = b0 x + b1 x' - a1 y', the bilinear transform of a one-pole analogue filter. */
inline std::vector<double> firstOrder (double b0, double b1, double a1, const std::vector<double>& input)
{
    std::vector<double> out;
    double x1 = 0.0, y1 = 0.0;
    for (double x : input)
    {
        const double y = b0 * x + b1 * x1 - a1 * y1;
        out.push_back (y);
        x1 = x;
        y1 = y;
    }
    return out;
}

inline std::vector<double> impulse (std::size_t n)
{
    std::vector<double> v (n, 0.0);
    v[0] = 1.0;
    return v;
}

inline std::vector<double> step (std::size_t n, double level = 1.0) { return std::vector<double> (n, level); }

/** An op-amp follower (node 3) of the note (node 1) driving two cells in a ladder, 3-4 over 10k and
    4-5 over 22k, with a 100 nF across the second: both lit by one lamp drive (node 2). */
inline Topology cellLadder()
{
    auto t =
        netlist (6, 5,
                 { part (inputSource, 1, 0), part (inputSource, 2, 0), part (operationalAmplifier, 1, 3, 0.0, 3),
                   part (photoresistor, 3, 4, 0.0, 2), part (resistor, 4, 0, 10e3), part (photoresistor, 4, 5, 0.0, 2),
                   part (resistor, 5, 0, 22e3), part (capacitor, 5, 0, 100e-9) });
    t.opamps = { OpAmpModel { 2.0e5, 3.0e6, 13.0e6, 75.0, 8.0, -8.0 } };
    t.photocells = { PhotocellModel { 1e6, 5e3, 0.0, 1.0, 0.0, 0.003, 0.03 } };
    return t;
}

} // namespace nq::test::circuit
