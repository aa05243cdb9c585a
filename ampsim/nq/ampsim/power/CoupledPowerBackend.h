#pragma once

#include "nq/ampsim/power/PowerStageBackend.h"

#include "nq/dsp/nonlinear/CoupledPowerStage.h"

namespace nq::ampsim
{
/** The "Coupled" backend: power supply, output transformer and speaker load computed as one circuit. */
class CoupledPowerBackend final : public PowerStageBackend
{
public:
    /** The rectifier this backend models for a spec; the schematic views show the same. */
    static dsp::nonlinear::RectifierType rectifierFor (const PowerStageSpec& spec);
    /** The stage's own circuit values for a spec: supply, tube data, speaker loads, quality. */
    static dsp::nonlinear::CoupledDesign designFor (const PowerStageSpec& spec);

    bool prepare (double sampleRate, const PowerStageSpec& spec) override;
    void reset() override { stage.reset(); }
    void setPresence (float position) override { stage.setPresence (position); }
    void setResonance (float position) override { stage.setResonance (position); }
    float processSample (float x) override { return stage.processSample (x); }
    float preampSupplyDrop() override { return stage.preampSupplyDrop(); }
    float driveFor (float level) const override { return stage.driveFor (level); }
    float getSagAmount() const override { return stage.getSagAmount(); }
    bool modelsSpeakerLoad() const override { return true; }
    void readTelemetry (PowerStageTelemetry& out) const override;
    std::unique_ptr<PowerStageBackend> clone() const override;

    const dsp::nonlinear::CoupledPowerStage& getStage() const noexcept { return stage; }

private:
    dsp::nonlinear::CoupledPowerStage stage;
};
} // namespace nq::ampsim
