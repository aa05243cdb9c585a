#pragma once

#include "nq/ampsim/amp/AmpModel.h"
#include "nq/ampsim/pedals/PedalModel.h"

#include "nq/core/Error.h"

#include <expected>

namespace nq::plugins::graph
{
class GraphDocument;
}

namespace nq::ampsim::circuit
{
/** Turns an Amp Builder document into an amplifier model. The builder is not available yet: every
    document fails with code 1. */
std::expected<AmpModel, core::Error> compile (const plugins::graph::GraphDocument& document);
} // namespace nq::ampsim::circuit

namespace nq::ampsim::pedal
{
/** Turns an Effect Builder document into a pedal model. The builder is not available yet: every
    document fails with code 1. */
std::expected<PedalModel, core::Error> compile (const plugins::graph::GraphDocument& document);
} // namespace nq::ampsim::pedal
