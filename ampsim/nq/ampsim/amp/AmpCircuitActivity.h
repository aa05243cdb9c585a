#pragma once

#include "nq/ampsim/CircuitActivity.h"
#include "nq/ampsim/amp/AmpDiagnostics.h"
#include "nq/ampsim/amp/AmpModel.h"

namespace nq::ampsim
{
/** The activity level of a peak: 0 below about -10 dB, rising to 1 at +40 dB. */
float activityLevel (float peak) noexcept;

/** How far the power stage is driven into saturation by an output peak: 0 up to 0.75, 1 from 1. */
float powerStageDrive (float outputPeak) noexcept;

/** What the circuit views light up for an amp's readings: each stage of a model's channel, the tone
    circuit, the power stage and the supply. Nothing for a channel below 0. */
CircuitActivity ampCircuitActivity (const AmpDiagnostics& readings, const AmpModel& model, int channel);
} // namespace nq::ampsim
