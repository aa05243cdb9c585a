// Working stand-ins for the circuit builders, lent to the processor: a document named "Broken" fails as
// a builder with issues would, any other compiles. The amplifier model carries the document's name in
// its description, so a test can tell which circuit an amplifier holds.
#include "RigProcessorSupport.h"

#include "nq/plugins/graph/GraphDocument.h"

namespace nq::ampsim::test
{
int ampCompiles = 0;
int pedalCompiles = 0;

CircuitBuilders standInBuilders()
{
    CircuitBuilders builders;
    builders.amp = [] (const plugins::graph::GraphDocument& document) -> core::Result<AmpModel>
    {
        ++ampCompiles;
        if (document.getName() == "Broken")
            return core::fail (core::ErrorCode::invalidRequest, "The circuit has no output");
        auto model = AmpModel::loadBundled().front();
        model.description = document.getName();
        return model;
    };
    builders.pedal = [] (const plugins::graph::GraphDocument& document) -> core::Result<PedalModel>
    {
        ++pedalCompiles;
        if (document.getName() == "Broken")
            return core::fail (core::ErrorCode::invalidRequest, "The circuit has no output");
        return PedalModel {};
    };
    return builders;
}
} // namespace nq::ampsim::test
