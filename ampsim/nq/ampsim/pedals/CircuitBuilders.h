#pragma once

#include "nq/ampsim/amp/AmpModel.h"
#include "nq/ampsim/pedals/PedalModel.h"

#include "nq/core/Error.h"

#include <expected>
#include <functional>

namespace nq::plugins::graph
{
class GraphDocument;
}

namespace nq::ampsim::circuit
{
/** Validates an Amp Builder document and compiles it; with any issue it fails with code 1 and the
    first issue's message. */
core::Result<AmpModel> compile (const plugins::graph::GraphDocument& document);
} // namespace nq::ampsim::circuit

namespace nq::ampsim::pedal
{
/** Validates an Effect Builder document and compiles it; with any finding it fails with code 1 and
    the first finding's message. */
core::Result<PedalModel> compile (const plugins::graph::GraphDocument& document);
} // namespace nq::ampsim::pedal

namespace nq::ampsim
{
/** The builders the rig turns its circuit documents into models with; the library's own by default,
    so a test can lend stand-ins. */
struct CircuitBuilders
{
    using AmpBuilder = std::function<core::Result<AmpModel> (const plugins::graph::GraphDocument&)>;
    using PedalBuilder = std::function<core::Result<PedalModel> (const plugins::graph::GraphDocument&)>;

    AmpBuilder amp = circuit::compile;
    PedalBuilder pedal = ampsim::pedal::compile;
};
} // namespace nq::ampsim
