// The factory presets: compiled-in records, each laid over the default state.
#include "nq/ampsim/AmpSimProcessor.h"

#include "nq/ampsim/BundledContent.h"

#include "nq/plugins/presets/PresetOverlay.h"

namespace nq::ampsim
{
namespace
{
// A missing resource and text that does not parse both give a void var, so callers only test for
// the type they expect.
juce::var parsedResource (const juce::String& name)
{
    const auto text = bundledText (name);
    return text ? juce::JSON::parse (*text) : juce::var();
}
} // namespace

void AmpSimProcessor::registerFactoryPresets()
{
    const auto index = parsedResource ("presets_index_json");
    if (!index.isArray())
        return;

    for (const auto& id : *index.getArray())
    {
        // An id such as "warm-lead" is looked up as "presets_warm_lead_json".
        const auto record = parsedResource ("presets_" + id.toString().replaceCharacter ('-', '_') + "_json");
        // One unusable record is skipped and the rest still register.
        if (!record.isObject())
            continue;

        // defaultState has to be filled before this runs, as the constructor does, since it
        // supplies what the record leaves out.
        const auto tree = plugins::presets::layPresetOverDefaults (defaultState, record.getProperty ("parameters", {}),
                                                                   record.getProperty ("properties", {}));
        if (auto xml = tree.createXml())
            presetManager.addFactoryPreset (record["name"].toString(), record["category"].toString(), xml->toString());
    }
}
} // namespace nq::ampsim
