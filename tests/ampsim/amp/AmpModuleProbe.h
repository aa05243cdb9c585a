#pragma once

#include "nq/ampsim/amp/AmpModule.h"

namespace nq::ampsim
{
/** The tests' look inside an amp module: its engine hand-over, its models and its speaker loads. */
class AmpModuleProbe
{
public:
    explicit AmpModuleProbe (const AmpModule& module) : amp (module) {}

    /** Which engine plays, whether one waits to go. */
    const AmpEngineHandover& engines() const noexcept { return amp.handover; }
    const AmpCircuitModels& circuitModels() const noexcept { return amp.models; }
    /** Counts the changes of the speaker loads the power stage models. */
    int getSpeakerLoadSerial() const noexcept { return amp.speakerLoadSerial; }

private:
    const AmpModule& amp;
};
} // namespace nq::ampsim
