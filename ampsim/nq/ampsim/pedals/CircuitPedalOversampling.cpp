// How fast a circuit pedal's netlists run: the rig's quality rule, except for records that clip only
// in their bucket brigade, which does its own clocked sampling and aliases nothing more when run faster.
#include "nq/ampsim/pedals/CircuitPedalModule.h"

#include "nq/ampsim/amp/AmpEngineBuilder.h"

#include <algorithm>

namespace nq::ampsim
{
namespace
{
bool holdsAClipper (const dsp::circuit::Topology& netlist) noexcept
{
    return std::any_of (netlist.elements.begin(), netlist.elements.end(),
                        [] (const auto& e)
                        {
                            return e.kind == dsp::circuit::diode || e.kind == dsp::circuit::bipolarTransistor ||
                                   e.kind == dsp::circuit::fieldEffectTransistor ||
                                   e.kind == dsp::circuit::transconductanceAmplifier;
                        });
}
} // namespace

bool clipsOnlyInTheBucketBrigade (const CircuitPedal& pedal) noexcept
{
    if (!pedal.delay.present || pedal.divider.present)
        return false;
    const auto& d = pedal.delay;
    return !holdsAClipper (pedal.netlist) && !holdsAClipper (d.send) && !holdsAClipper (d.mixer) &&
           !(d.hasPost && holdsAClipper (d.post));
}

int CircuitPedalModule::oversamplingFor (const CircuitPedal& record, int quality, double sampleRate) noexcept
{
    if (!clipsOnlyInTheBucketBrigade (record))
        return AmpEngineBuilder::oversamplingFor (quality, sampleRate, record.minimumInnerRate);
    // Raised for the record's minimum inner rate as any record is.
    int factor = 1;
    while (quality != 0 && factor < 8 && 0.99 * record.minimumInnerRate > factor * sampleRate)
        factor *= 2;
    return factor;
}
} // namespace nq::ampsim
