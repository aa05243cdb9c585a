#pragma once

#include "nq/dsp/nonlinear/PowerSupplyDesign.h"

#include <vector>

namespace nq::dsp::nonlinear
{
/** One loudspeaker as an electrical load on the output transformer. */
struct SpeakerLoad
{
    double reOhms = 6.5; // voice coil resistance
    double leHenry = 6e-4; // voice coil inductance, at least 1e-5
    double resonanceHz = 100.0; // below 10 Hz counts as 10
    double mechanicalQ = 8.0; // at least 0.2
    double electricalQ = 0.8; // at least 0.05
    double nominalOhms = 8.0; // at least 0.5
    double shuntOhms = 0.0; // across Le; <= 0: 5 x Re, then kept within [0.1, 1e5] x Re

    bool operator== (const SpeakerLoad&) const = default;
};

/** The coupled power stage's own circuit values, beyond the amp's power amp record. */
struct CoupledDesign
{
    PowerSupplyDesign supply = defaultSupply();
    double kg1Override = 0.0; // > 0 replaces the pentode kg1
    double kg2Override = 0.0; // > 0 replaces the pentode kg2
    double plateResistanceOhms = 22500.0; // of one power tube; <= 0: none
    double screenResistorOhms = 470.0; // of one power tube
    double gridLeakOhms = 220000.0; // when the inverter gives none
    double gridStopperOhms = 1500.0;
    double couplingFarads = 4.7e-8;
    double driverOhms = 100000.0; // source resistance without a long-tailed pair
    double cathodeBypassFarads = 2.5e-4;
    double windingResistanceRatio = 0.05; // of the plate load, within [0, 0.5]
    double coreLossRatio = 100.0; // of the plate load, at least 2
    double saturationHz = 60.0; // a swing of 1.8 B+ saturates the core here; <= 0: no saturation
    double primaryFarads = 0.0; // <= 0: 4e-6 / plate load
    double leakageHenries = 0.0; // <= 0: from the winding capacitance and the load
    bool antialiased = false; // the tube curves are averaged over each substep
    int maxSubstepLevel = 2; // up to 2^level substeps per sample, level within 0..6
    bool highCutEnabled = true;
    std::vector<SpeakerLoad> loads; // the first two are used; none: a resistor

    static PowerSupplyDesign defaultSupply() noexcept
    {
        auto s = PowerSupplyDesign::forRectifier (RectifierType::silicon);
        s.windingOhms = 60.0;
        s.reservoirFarads = 4.7e-5;
        s.screenFarads = 2.2e-5;
        return s;
    }

    bool operator== (const CoupledDesign&) const = default;
};
} // namespace nq::dsp::nonlinear
