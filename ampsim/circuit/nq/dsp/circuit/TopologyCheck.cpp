/*
 * Decides whether a netlist record can go on to the solver and reports the first fault it meets.
 * checkTopology works from the whole record down to its parts: sample rate, node count, list
 * sizes, output and probe nodes, then the elements in order. For an element it tests kind, nodes,
 * model index, model values, own value and taper in that order, so a model is read only after its
 * index was found in range. The predicates before it judge one value or model and keep no state.
 */
#include "nq/dsp/circuit/TopologyCheck.h"

#include <cmath>

namespace nq::dsp::circuit
{
namespace
{
// The comparison alone already turns away NaN; isfinite is needed for infinity.
bool isPositive (double v) noexcept { return std::isfinite (v) && v > 0.0; }

bool hasGoodValue (const Element& e) noexcept
{
    switch (e.kind)
    {
        case resistor:
        case inductor:
        case potentiometer:
        case variableResistor: return isPositive (e.value);
        // Zero passes for a capacitor, while a resistor, inductor or pot of 0 is refused.
        case capacitor: return std::isfinite (e.value) && e.value >= 0.0;
        case supply:
        // The sign is free here: a supply of -9 or 0 passes, NaN and infinity do not.
        case voltageFollower: return std::isfinite (e.value);
        // The other kinds are accepted whatever their value holds; those with a model are judged
        // by that model in checkTopology.
        default: return true;
    }
}

bool usesPotTaper (std::int32_t kind) noexcept { return kind == potentiometer || kind == variableResistor; }

bool isFinite (double v) noexcept { return std::isfinite (v); }

bool isGoodOta (const OtaModel& m) noexcept
{
    // The two bias values count only when the model has no external bias; otherwise they may hold
    // anything.
    if (!m.externalBias && (!isPositive (m.biasIs) || !isPositive (m.biasEmission)))
        return false;
    // Rails are compared only when limiting is on, and strictly: 9 over 0 passes, 9 over 9 fails.
    return !m.limitToRails || (isFinite (m.railHigh) && isFinite (m.railLow) && m.railHigh > m.railLow);
}

bool isGoodTransistor (const TransistorModel& m) noexcept
{
    // Leakage may be exactly 0, the other four values may not.
    return isPositive (m.is) && isPositive (m.betaF) && isPositive (m.betaR) && isPositive (m.emission) &&
           isFinite (m.leakage) && m.leakage >= 0.0;
}

bool isGoodJfet (const JfetModel& m) noexcept
{
    return isPositive (m.idss) && isPositive (m.pinchOff) && isFinite (m.lambda) && m.lambda >= 0.0;
}

bool isGoodOpAmp (const OpAmpModel& m) noexcept
{
    // Unlike the OTA, an op-amp has no switch for its rails, so they must be finite and in order
    // every time.
    return isPositive (m.gain) && isPositive (m.gainBandwidth) && isPositive (m.slewRate) &&
           isPositive (m.outputOhms) && isFinite (m.railHigh) && isFinite (m.railLow) && m.railHigh > m.railLow;
}

bool isGoodPhotocell (const PhotocellModel& m) noexcept
{
    // The lamp time may be 0, but attack and release must be above it. Equal onVolts and fullVolts
    // are refused, so the span between them is never zero.
    return isPositive (m.darkOhms) && isPositive (m.litOhms) && isFinite (m.onVolts) && isFinite (m.fullVolts) &&
           m.fullVolts > m.onVolts && isFinite (m.lampSeconds) && m.lampSeconds >= 0.0 &&
           isPositive (m.attackSeconds) && isPositive (m.releaseSeconds);
}

/** Whether the element's model index fits its kind's list (true for kinds without one). */
template <typename List>
bool fits (std::int32_t model, const List& list) noexcept
{
    // An empty list fits no index; with three entries, 0 to 2 pass.
    return model >= 0 && static_cast<std::size_t> (model) < list.size();
}
} // namespace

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
        case bipolarTransistor:
        case fieldEffectTransistor:
        case operationalAmplifier:
        case photoresistor:
        // A transconductanceAmplifier can also use node d, but only without external bias, so that
        // node is left out of this count and tested in checkTopology.
        case transconductanceAmplifier: return 3;
        case inputSource: return 1;
        // Zero doubles as the mark of an unsupported kind, which checkTopology relies on.
        default: return 0;
    }
}

TopologyFault checkTopology (const Topology& t, double sampleRate) noexcept
{
    if (!isPositive (sampleRate))
        return TopologyFault::badSampleRate;
    if (t.nodeCount < 2 || t.nodeCount > maxNodes)
        return TopologyFault::badNodeCount;
    // The limit is inclusive and applies to each list alone: 256 elements with 256 diodes pass,
    // 257 of either fail.
    const auto tooLong = [] (const auto& list) { return list.size() > static_cast<std::size_t> (maxElements); };
    if (tooLong (t.elements) || tooLong (t.diodes) || tooLong (t.transistors) || tooLong (t.otas) ||
        tooLong (t.jfets) || tooLong (t.opamps) || tooLong (t.photocells))
        return TopologyFault::tooManyElements;
    if (t.outputNode < 0 || t.outputNode >= t.nodeCount)
        return TopologyFault::badOutputNode;
    if (t.probeNode < -1 || t.probeNode >= t.nodeCount)
        return TopologyFault::badProbeNode;

    const auto inside = [&t] (std::int32_t node) { return node >= 0 && node < t.nodeCount; };
    for (const auto& e : t.elements)
    {
        const int used = nodesUsedBy (e.kind);
        if (used == 0)
            return TopologyFault::unsupportedKind;
        // Only the first used entries are tested, so a resistor's c and d may hold anything.
        const std::int32_t nodes[] = { e.a, e.b, e.c, e.d };
        for (int i = 0; i < used; ++i)
            if (!inside (nodes[i]))
                return TopologyFault::nodeOutOfRange;
        if (e.kind == diode && (e.model < 0 || static_cast<std::size_t> (e.model) >= t.diodes.size()))
            return TopologyFault::modelOutOfRange;
        if (e.kind == transconductanceAmplifier)
        {
            if (e.model < 0 || static_cast<std::size_t> (e.model) >= t.otas.size())
                return TopologyFault::modelOutOfRange;
            const auto& m = t.otas[static_cast<std::size_t> (e.model)];
            if (!isGoodOta (m))
                return TopologyFault::badValue;
            // This is the fourth node that nodesUsedBy leaves out; with external bias it is not
            // looked at.
            if (!m.externalBias && !inside (e.d))
                return TopologyFault::nodeOutOfRange;
        }
        // A negative index wraps to a huge number here, so each case has to call fits before it
        // subscripts with model.
        const auto model = static_cast<std::size_t> (e.model);
        switch (e.kind)
        {
            case bipolarTransistor:
                if (!fits (e.model, t.transistors))
                    return TopologyFault::modelOutOfRange;
                if (!isGoodTransistor (t.transistors[model]))
                    return TopologyFault::badValue;
                break;
            case fieldEffectTransistor:
                if (!fits (e.model, t.jfets))
                    return TopologyFault::modelOutOfRange;
                if (!isGoodJfet (t.jfets[model]))
                    return TopologyFault::badValue;
                break;
            case operationalAmplifier:
                if (!fits (e.model, t.opamps))
                    return TopologyFault::modelOutOfRange;
                if (!isGoodOpAmp (t.opamps[model]))
                    return TopologyFault::badValue;
                break;
            case photoresistor:
                if (!fits (e.model, t.photocells))
                    return TopologyFault::modelOutOfRange;
                if (!isGoodPhotocell (t.photocells[model]))
                    return TopologyFault::badValue;
                break;
            default: break;
        }
        if (e.kind == diode)
        {
            // The index was tested against the diode list at the top of the loop, which this read
            // depends on.
            const auto& m = t.diodes[static_cast<std::size_t> (e.model)];
            if (!isPositive (m.is) || !isPositive (m.emission))
                return TopologyFault::badValue;
        }
        if (!hasGoodValue (e))
            return TopologyFault::badValue;
        // Both end tapers are allowed, and kinds without a taper may carry any number in that
        // field.
        if (usesPotTaper (e.kind) && (e.taper < linearTaper || e.taper > toggleTaper))
            return TopologyFault::badTaper;
    }
    return TopologyFault::none;
}

} // namespace nq::dsp::circuit
