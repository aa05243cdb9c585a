/*
 * Wraps the push-pull stage as a power-stage backend, forwarding most calls straight to it. It
 * keeps the base class answers for speaker load and telemetry, so it reports no modelled load and
 * leaves the telemetry untouched.
 */
#pragma once

#include "nq/ampsim/power/PowerStageBackend.h"

#include "nq/dsp/nonlinear/PushPullStage.h"
#include "nq/dsp/filters/OnePole.h"

namespace nq::ampsim
{
/** The "Classic" backend: the push-pull stage and a slow filter for the preamp supply drop. */
class LegacyPowerStage final : public PowerStageBackend
{
public:
    bool prepare (double sampleRate, const PowerStageSpec& spec) override;
    void reset() override;
    void setPresence (float position) override { stage.setPresence (position); }
    void setResonance (float position) override { stage.setResonance (position); }
    float processSample (float x) override { return stage.processSample (x); }
    // Each call advances the filter by one sample, so calling it more or less than once per sample
    // changes the smoothing speed. Called before processSample, it sees the sag left by the
    // previous sample.
    float preampSupplyDrop() override { return supplyDrop.processSample (stage.getSagAmount()); }
    float driveFor (float level) const override { return stage.driveFor (level); }
    float getSagAmount() const override { return stage.getSagAmount(); }
    std::unique_ptr<PowerStageBackend> clone() const override;

    const dsp::nonlinear::PushPullStage& getStage() const noexcept { return stage; }

private:
    dsp::nonlinear::PushPullStage stage;
    dsp::filters::OnePole supplyDrop;
};
} // namespace nq::ampsim
