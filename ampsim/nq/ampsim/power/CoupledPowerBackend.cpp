/*
 * Translates the amp's power-stage spec into the coupled circuit's design and adapts that circuit
 * to the backend interface. The design is assembled in layers: supply values for the chosen
 * rectifier, then the spec's replacements, tube data, speaker loads and quality. prepare passes
 * the result on and returns the stage's own verdict.
 */
#include "nq/ampsim/power/CoupledPowerBackend.h"

#include "nq/ampsim/power/RectifierChoice.h"

namespace nq::ampsim
{
dsp::nonlinear::RectifierType CoupledPowerBackend::rectifierFor (const PowerStageSpec& spec)
{
    // The leading :: and full qualification are needed: a plain rectifierFor would find this
    // static member first and call itself without end.
    return ::nq::ampsim::rectifierFor (spec);
}

dsp::nonlinear::CoupledDesign CoupledPowerBackend::designFor (const PowerStageSpec& spec)
{
    dsp::nonlinear::CoupledDesign design;
    // The rectifier's defaults must come first, since the positive winding and reservoir values
    // below overwrite parts of them.
    design.supply = dsp::nonlinear::PowerSupplyDesign::forRectifier (rectifierFor (spec));
    if (spec.windingOhms > 0.0)
        design.supply.windingOhms = spec.windingOhms;
    if (spec.reservoirFarads > 0.0)
        design.supply.reservoirFarads = spec.reservoirFarads;
    design.kg1Override = spec.kg1Override;
    design.kg2Override = spec.kg2Override;
    design.plateResistanceOhms = spec.plateResistanceOhms;
    design.screenResistorOhms = spec.screenResistorOhms;
    // Without a cabinet the amp drives one typical 8-ohm speaker; the stage uses two loads at most.
    if (spec.speakerLoads.empty())
        design.loads.push_back ({ 6.5, 6e-4, 100.0, 8.0, 0.8, 8.0, 0.0 });
    // Loads beyond the second are ignored; with an empty list the loop does nothing and the
    // default load stands alone.
    for (std::size_t i = 0; i < spec.speakerLoads.size() && i < 2; ++i)
    {
        const auto& s = spec.speakerLoads[i];
        design.loads.push_back (
            { s.reOhms, s.leHenry, s.resonanceHz, s.mechanicalQ, s.electricalQ, s.nominalOhms, 0.0 });
    }
    if (spec.highQuality)
    {
        design.maxSubstepLevel = 3;
        design.antialiased = true;
    }
    return design;
}

bool CoupledPowerBackend::prepare (double sampleRate, const PowerStageSpec& spec)
{
    return stage.prepare (sampleRate, spec.design, designFor (spec));
}

void CoupledPowerBackend::readTelemetry (PowerStageTelemetry& out) const
{
    const auto& t = stage.getTelemetry();
    out.valid = true;
    out.supplyVolts = (float)t.reservoirVolts;
    out.screenSupplyVolts = (float)t.screenSupplyVolts;
    // Currents are summed over the two sides, while the coupling voltage below is their mean.
    out.plateAmps = (float)(t.plateAmps[0] + t.plateAmps[1]);
    out.screenAmps = (float)(t.screenAmps[0] + t.screenAmps[1]);
    out.gridAmps = (float)(t.gridAmps[0] + t.gridAmps[1]);
    out.couplingVolts = (float)(0.5 * (t.couplingVolts[0] + t.couplingVolts[1]));
    out.primaryVolts = (float)t.primaryVolts;
}

std::unique_ptr<PowerStageBackend> CoupledPowerBackend::clone() const
{
    // Copying the whole object carries over the stage with its prepared state.
    return std::make_unique<CoupledPowerBackend> (*this);
}
} // namespace nq::ampsim
