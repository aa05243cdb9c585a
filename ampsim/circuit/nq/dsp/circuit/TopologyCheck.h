#pragma once

#include "nq/dsp/circuit/Topology.h"

namespace nq::dsp::circuit
{
/** Limits of a netlist the simulator accepts. The solver works on a dense
    matrix of up to maxNodes - 1 + maxElements unknowns, so these keep one
    Newton step of the largest circuit within a few milliseconds. */
inline constexpr std::int32_t maxNodes = 64; // ground included
inline constexpr std::int32_t maxElements = 256; // also the limit of each model list

/** Why a netlist was refused; `none` when it can be simulated. */
enum class TopologyFault
{
    none,
    badSampleRate, // not a finite rate above 0
    badNodeCount, // fewer than 2 or more than maxNodes nodes
    tooManyElements, // more than maxElements elements or models in a list
    badOutputNode, // output node outside the nodes
    badProbeNode, // probe node neither -1 nor inside the nodes
    nodeOutOfRange, // an element uses a node outside the nodes
    modelOutOfRange, // a model index outside its list
    badValue, // a value that is not finite or not physical (a resistance of 0 ohms ...)
    badTaper, // a pot or variable resistor with a taper outside 0..3
    unsupportedKind, // a kind or model this simulator does not solve yet
    singular, // the equations have no unique solution (a floating node, two sources in parallel ...)
    noOperatingPoint // the search for the DC operating point ran out of its bounded work unsettled
};

/** Checks everything that can be seen in the record itself; whether the
    equations are solvable is found while the solver is built. */
TopologyFault checkTopology (const Topology& topology, double sampleRate) noexcept;

/** How many of the nodes a, b, c, d an element of that kind uses (0 for kinds
    the simulator does not solve). */
int nodesUsedBy (std::int32_t kind) noexcept;

} // namespace nq::dsp::circuit
