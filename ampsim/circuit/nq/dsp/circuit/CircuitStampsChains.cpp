/*
 * Turns two diodes in series into one device, so the chain is solved as a single port between its
 * outer ends. Either diode may arrive first, but one of them adds the device and the other is
 * merely reported as handled.
 */
#include "nq/dsp/circuit/CircuitStamps.h"
#include "nq/dsp/circuit/DiodeChain.h"

#include <cmath>

namespace nq::dsp::circuit
{
bool CircuitStamps::chainDiode (const Topology& t, const Element& e)
{
    if (!chainsWanted)
        return false;
    // The index comes from pointer distance, so e must refer to an entry of t.elements, not to a
    // copy.
    const auto self = static_cast<std::size_t> (&e - t.elements.data());
    for (const std::int32_t middle : { e.a, e.b })
    {
        const auto chain = findDiodeChain (t, middle);
        if (!chain || (chain->first != self && chain->second != self))
            continue;
        // With the chain's diodes at elements 3 and 7, 3 adds the device and 7 stops here.
        if (std::min (chain->first, chain->second) != self)
            return true; // the chain's device came with its other diode
        const auto& m = t.diodes[static_cast<std::size_t> (chain->model)];
        const double vt = m.emission * thermalVoltage;
        auto table = DiodeChainTable::shared ({ m.is, vt, chain->firstSiemens, chain->secondSiemens });
        const Index anode = unknownOf (chain->anode), cathode = unknownOf (chain->cathode);
        addDevice (DeviceType::diodeChain, { { anode, cathode, { anode, cathode, -1 }, { 1.0, -1.0, 0.0 } } },
                   { m.is, vt });
        // The raw pointer is taken before the move; chainTables then holds the table the device
        // points to.
        devices.back().chain = table.get();
        chainTables.push_back (std::move (table));
        // Two junctions in series: twice one's step and knee.
        auto& port = ports.back();
        port.junctionStep = 8.0 * vt;
        port.junctionKnee = 2.0 * vt * std::log (vt / (std::sqrt (2.0) * m.is));
        port.saturationCurrent = m.is;
        return true;
    }
    return false;
}

} // namespace nq::dsp::circuit
