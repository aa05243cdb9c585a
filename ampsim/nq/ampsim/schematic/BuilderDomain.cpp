/*
 * Defines both factory functions, each ignoring the processor it receives and passing on just a
 * translated title.
 */
#include "nq/ampsim/schematic/BuilderDomain.h"

namespace nq::ampsim
{
std::unique_ptr<BuilderDomain> makeAmpBuilderDomain (AmpSimProcessor&)
{
    return std::make_unique<BuilderDomain> (TRANS ("Amp Builder"));
}

std::unique_ptr<BuilderDomain> makePedalBuilderDomain (AmpSimProcessor&)
{
    return std::make_unique<BuilderDomain> (TRANS ("Effect Builder"));
}
} // namespace nq::ampsim
