/*
 * Fails for every document without reading it, so callers get an error and never a model.
 */
#include "nq/ampsim/pedals/CircuitBuilders.h"

#include <juce_core/juce_core.h>

namespace nq::ampsim::circuit
{
std::expected<AmpModel, core::Error> compile (const plugins::graph::GraphDocument&)
{
    return core::fail (core::ErrorCode::invalidRequest, juce::translate ("The builder is not available yet.").toStdString());
}
} // namespace nq::ampsim::circuit
