#pragma once

#include "nq/ampsim/power/PowerStageSpec.h"

#include <memory>

namespace nq::ampsim
{
/**
    An exchangeable model of the amp's power stage. A backend is prepared on the message thread and
    cloned for each engine; the clone runs on the audio thread, where nothing allocates or locks.
*/
class PowerStageBackend
{
public:
    virtual ~PowerStageBackend() = default;

    /** False when the backend cannot model this configuration; allocates. */
    virtual bool prepare (double sampleRate, const PowerStageSpec& spec) = 0;
    virtual void reset() = 0;
    virtual void setPresence (float position) = 0;
    virtual void setResonance (float position) = 0;
    /** Normalised output: +-1 is full power. */
    virtual float processSample (float x) = 0;
    /** The relative drop of the preamp supply (0 = none); called once per sample, before that sample's
        processSample (the preamp stages read it a few samples on). */
    virtual float preampSupplyDrop() = 0;
    virtual float driveFor (float level) const = 0;
    virtual float getSagAmount() const = 0;
    virtual bool modelsSpeakerLoad() const { return false; }
    virtual void readTelemetry (PowerStageTelemetry&) const {}
    /** A copy with the same prepared tables and state. Allocates. */
    virtual std::unique_ptr<PowerStageBackend> clone() const = 0;
};
} // namespace nq::ampsim
