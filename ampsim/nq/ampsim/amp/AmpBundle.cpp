// The built-in amps, read from the compiled-in records in the order of their index.
#include "nq/ampsim/BundledContent.h"
#include "nq/ampsim/amp/AmpModel.h"

namespace nq::ampsim
{
namespace
{
std::vector<AmpModel> readBundledAmps()
{
    std::vector<AmpModel> models;
    const auto index = bundledText ("amps_index_json");
    if (!index)
        return models;
    const auto ids = juce::JSON::parse (*index);
    if (!ids.isArray())
        return models;

    for (const auto& id : *ids.getArray())
    {
        const auto record = bundledText ("amps_" + id.toString().replaceCharacter ('-', '_') + "_json");
        if (!record)
            continue; // a missing record is left out; the others keep their order
        if (auto model = AmpModel::fromJson (*record))
            models.push_back (std::move (*model));
    }
    return models;
}
} // namespace

std::vector<AmpModel> AmpModel::loadBundled() { return cachedBundledContent<AmpModel> (readBundledAmps); }
} // namespace nq::ampsim
