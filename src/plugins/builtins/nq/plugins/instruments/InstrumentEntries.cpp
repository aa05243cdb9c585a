/*
 * Lists the built-in instruments for the catalogue; the order here is the order of the rows.
 */
#include "nq/plugins/instruments/InstrumentEntries.h"

#include "nq/plugins/instruments/SamplerProcessor.h"
#include "nq/plugins/instruments/SubtractiveSynthProcessor.h"

namespace nq::plugins
{

std::vector<PluginCatalog::Entry> instrumentEntries()
{
    return { catalogEntryOf<SubtractiveSynthProcessor>(), catalogEntryOf<SamplerProcessor>() };
}

} // namespace nq::plugins
