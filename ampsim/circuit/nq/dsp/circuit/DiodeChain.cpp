/*
 * Recognises, at one node of a netlist, two diodes that can stand as a single two-terminal device.
 * The first pass finds the diode entering the node and the one leaving it, and gives up on an
 * unsuitable element; the second needs the ends found by the first to sort the resistors.
 */
#include "nq/dsp/circuit/DiodeChain.h"

#include <cmath>

namespace nq::dsp::circuit
{
std::optional<DiodeChainShape> findDiodeChain (const Topology& t, std::int32_t middle) noexcept
{
    if (middle <= 0 || middle >= t.nodeCount || middle == t.outputNode || middle == t.probeNode)
        return std::nullopt;
    DiodeChainShape chain;
    chain.middle = middle;
    int into = 0, outOf = 0;
    for (std::size_t k = 0; k < t.elements.size(); ++k)
    {
        const auto& e = t.elements[k];
        if (e.a != middle && e.b != middle && e.c != middle && e.d != middle)
            continue;
        if (e.kind == diode && e.b == middle && e.a != middle)
        {
            chain.first = k;
            chain.anode = e.a;
            ++into;
        }
        else if (e.kind == diode && e.a == middle && e.b != middle)
        {
            chain.second = k;
            chain.cathode = e.b;
            ++outOf;
        }
        else if (e.kind != resistor || e.a == e.b || !(e.value > 0.0 && std::isfinite (e.value)))
            return std::nullopt;
    }
    // Two diodes both pointing into the node give into = 2 and outOf = 0, and are refused here.
    if (into != 1 || outOf != 1 || chain.anode == chain.cathode ||
        t.elements[chain.first].model != t.elements[chain.second].model)
        return std::nullopt;
    chain.model = t.elements[chain.first].model;
    // Every resistor on the node goes to one of the ends, across one diode.
    for (const auto& e : t.elements)
    {
        if (e.kind != resistor || (e.a != middle && e.b != middle))
            continue;
        // The resistor may be listed either way round. Zero values were refused above, so the
        // divisions hold; two of 10 kOhm to the anode make 2e-4 S.
        const std::int32_t other = e.a == middle ? e.b : e.a;
        if (other == chain.anode)
            chain.firstSiemens += 1.0 / e.value;
        else if (other == chain.cathode)
            chain.secondSiemens += 1.0 / e.value;
        else
            return std::nullopt;
    }
    return chain;
}

} // namespace nq::dsp::circuit
