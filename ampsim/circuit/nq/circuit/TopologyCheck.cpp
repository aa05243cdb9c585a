/*
 * Vets a netlist and a sample rate and reports the first fault found, or none. The sample rate,
 * node count, list lengths and the output and probe nodes come first, then the elements in order,
 * with their kind, nodes, model, value and taper. Later tests lean on earlier ones: a model is
 * read only once its index has passed.
 */
#include "nq/circuit/TopologyCheck.h"

#include <cmath>

namespace nq::dsp::circuit
{
namespace
{
bool isPositive (double v) noexcept { return std::isfinite (v) && v > 0.0; }

// A capacitor may be 0 farads, while resistors, inductors and pots must be above 0. A supply or
// follower may be 0 or negative. For the remaining kinds the value is not tested here.
bool hasGoodValue (const Element& e) noexcept
{
    switch (e.kind)
    {
        case resistor:
        case inductor:
        case potentiometer:
        case variableResistor: return isPositive (e.value);
        case capacitor: return std::isfinite (e.value) && e.value >= 0.0;
        case supply:
        case voltageFollower: return std::isfinite (e.value);
        default: return true;
    }
}

bool usesPotTaper (std::int32_t kind) noexcept { return kind == potentiometer || kind == variableResistor; }

bool isGoodOta (const OtaModel& m) noexcept
{
    // Rails and the self-biased cell are the circuit pedals' OTAs, not solved yet.
    return m.externalBias && !m.limitToRails;
}
} // namespace

// Counts the nodes used from a onwards. 0 marks a kind that checkTopology rejects as unsupported,
// so a newly solved kind needs its case here.
int nodesUsedBy (std::int32_t kind) noexcept
{
    switch (kind)
    {
        case resistor:
        case capacitor:
        case inductor:
        case variableResistor:
        case supply:
        case diode:
        case voltageFollower: return 2;
        case potentiometer:
        case transconductanceAmplifier: return 3;
        case inputSource: return 1;
        default: return 0;
    }
}

TopologyFault checkTopology (const Topology& t, double sampleRate) noexcept
{
    if (!isPositive (sampleRate))
        return TopologyFault::badSampleRate;
    // Ground counts as a node, so the smallest circuit has ground and one more.
    if (t.nodeCount < 2 || t.nodeCount > maxNodes)
        return TopologyFault::badNodeCount;
    const auto tooLong = [] (const auto& list)
    { return list.size() > static_cast<std::size_t> (maxElements); };
    if (tooLong (t.elements) || tooLong (t.diodes) || tooLong (t.transistors) || tooLong (t.otas))
        return TopologyFault::tooManyElements;
    if (t.outputNode < 0 || t.outputNode >= t.nodeCount)
        return TopologyFault::badOutputNode;
    if (t.probeNode < -1 || t.probeNode >= t.nodeCount)
        return TopologyFault::badProbeNode;

    const auto inside = [&t] (std::int32_t node)
    { return node >= 0 && node < t.nodeCount; };
    for (const auto& e : t.elements)
    {
        const int used = nodesUsedBy (e.kind);
        if (used == 0)
            return TopologyFault::unsupportedKind;
        const std::int32_t nodes[] = { e.a, e.b, e.c, e.d };
        // With a nodeCount of 4, a pot with a = 1, b = 0 and c = 4 fails at c, while its d is not
        // looked at.
        for (int i = 0; i < used; ++i)
            if (!inside (nodes[i]))
                return TopologyFault::nodeOutOfRange;
        if (e.kind == diode && (e.model < 0 || static_cast<std::size_t> (e.model) >= t.diodes.size()))
            return TopologyFault::modelOutOfRange;
        if (e.kind == transconductanceAmplifier)
        {
            if (e.model < 0 || static_cast<std::size_t> (e.model) >= t.otas.size())
                return TopologyFault::modelOutOfRange;
            if (!isGoodOta (t.otas[static_cast<std::size_t> (e.model)]))
                return TopologyFault::unsupportedKind;
        }
        if (e.kind == diode)
        {
            const auto& m = t.diodes[static_cast<std::size_t> (e.model)];
            if (!isPositive (m.is) || !isPositive (m.emission))
                return TopologyFault::badValue;
        }
        if (!hasGoodValue (e))
            return TopologyFault::badValue;
        if (usesPotTaper (e.kind) && (e.taper < linearTaper || e.taper > toggleTaper))
            return TopologyFault::badTaper;
    }
    return TopologyFault::none;
}

} // namespace nq::dsp::circuit
