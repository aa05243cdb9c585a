// Working stand-ins for the circuit builders, linked in place of the library's own: a document named
// "Broken" fails as a builder with issues would, any other compiles. The amplifier model carries the
// document's name in its description, so a test can tell which circuit an amplifier holds.
#include "RigProcessorSupport.h"

#include "nq/ampsim/pedals/CircuitBuilders.h"
#include "nq/graph/GraphDocument.h"

namespace nq::ampsim::test
{
int ampCompiles = 0;
int pedalCompiles = 0;
} // namespace nq::ampsim::test

namespace nq::ampsim::circuit
{
std::expected<AmpModel, core::Error> compile (const plugins::graph::GraphDocument& document)
{
    ++test::ampCompiles;
    if (document.getName() == "Broken")
        return core::fail (core::ErrorCode::invalidRequest, "The circuit has no output");
    auto model = AmpModel::loadBundled().front();
    model.description = document.getName();
    return model;
}
} // namespace nq::ampsim::circuit

namespace nq::ampsim::pedal
{
std::expected<PedalModel, core::Error> compile (const plugins::graph::GraphDocument& document)
{
    ++test::pedalCompiles;
    if (document.getName() == "Broken")
        return core::fail (core::ErrorCode::invalidRequest, "The circuit has no output");
    return PedalModel {};
}
} // namespace nq::ampsim::pedal
