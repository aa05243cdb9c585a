#pragma once

#include "nq/dsp/nonlinear/PowerStageDesign.h"

#include <optional>
#include <string>
#include <vector>

namespace nq::ampsim
{
/** One cabinet's loudspeaker as an electrical load on the amp. */
struct SpeakerLoadSpec
{
    double reOhms = 6.5;
    double leHenry = 6e-4;
    double resonanceHz = 100.0;
    double mechanicalQ = 8.0;
    double electricalQ = 0.8;
    double nominalOhms = 8.0;

    bool operator== (const SpeakerLoadSpec&) const = default;
};

/** What the amp engine hands a power-stage backend. */
struct PowerStageSpec
{
    dsp::nonlinear::PushPullDesign design; // the power amp record with the channel's overrides
    std::optional<bool> tubeRectifier; // present when the amp has the switch: true tube, false silicon
    std::string powerTube;
    double plateResistanceOhms = 0.0;
    double kg1Override = 0.0;
    double kg2Override = 0.0;
    double screenResistorOhms = 0.0;
    std::string rectifier; // empty leaves the choice to the backend
    double windingOhms = 0.0; // > 0 replaces the supply's winding resistance
    double reservoirFarads = 0.0; // > 0 replaces the supply's reservoir capacitance
    std::vector<SpeakerLoadSpec> speakerLoads;
    bool highQuality = false;

    bool operator== (const PowerStageSpec&) const = default;
};

/** A read-out of the power stage's inner state for the circuit views. */
struct PowerStageTelemetry
{
    bool valid = false;
    float supplyVolts = 0.0f;
    float screenSupplyVolts = 0.0f;
    float plateAmps = 0.0f; // both sides together
    float screenAmps = 0.0f; // both sides together
    float gridAmps = 0.0f; // both sides together
    float couplingVolts = 0.0f;
    float primaryVolts = 0.0f;
};
} // namespace nq::ampsim
