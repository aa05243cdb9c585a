#pragma once

#include "nq/dsp/circuit/Topology.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace nq::dsp::circuit
{
/** Two like diodes in series through `middle`, a node that nothing else touches but resistors across
    either diode (see DiodeChainLaw): the elements of both diodes, the chain's ends, the diodes' model
    and the resistances across each (0: none). */
struct DiodeChainShape
{
    std::size_t first = 0, second = 0; // the diode from the anode end into the middle, the one out of it
    std::int32_t anode = 0, middle = 0, cathode = 0;
    std::int32_t model = 0;
    double firstSiemens = 0.0, secondSiemens = 0.0;
};

/** The chain through that node, where the netlist has one there: the node is neither ground, the
    output nor the probe, both diodes share a model and the ends differ. Any element but those that
    names the node (in any of its terminals) rules it out. */
std::optional<DiodeChainShape> findDiodeChain (const Topology& topology, std::int32_t middle) noexcept;

} // namespace nq::dsp::circuit
