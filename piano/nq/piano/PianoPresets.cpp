/*
 * Registers the factory presets from embedded JSON: an index lists the ids, each id leads to one
 * record, and its parameters are laid over the default state and stored as XML.
 */
#include "nq/piano/PianoProcessor.h"

#include "nq/plugins/presets/PresetOverlay.h"

#include <SostavoContent.h>

namespace nq::piano
{
namespace
{
juce::var parsedResource (const juce::String& name)
{
    int size = 0;
    const char* data = SostavoContent::getNamedResource (name.toRawUTF8(), size);
    if (data == nullptr)
        return {};
    return juce::JSON::parse (juce::String::fromUTF8 (data, size));
}
} // namespace

void PianoProcessor::registerFactoryPresets()
{
    const auto index = parsedResource ("presets_index_json");
    if (!index.isArray())
        return;

    // Runs within the constructor, so the state still holds the parameter defaults.
    const auto defaults = getParameterState().copyState();
    for (const auto& id : *index.getArray())
    {
        // An id of "soft-felt" becomes "presets_soft_felt_json".
        auto record = parsedResource ("presets_" + id.toString().replaceCharacter ('-', '_') + "_json");
        const auto parameters = record.getProperty ("parameters", {});
        // A missing or unreadable record is skipped and the others still load.
        if (parameters.getDynamicObject() == nullptr)
            continue;

        const auto tree = plugins::presets::layPresetOverDefaults (defaults, parameters);
        if (auto xml = tree.createXml())
            presetManager.addFactoryPreset (record["name"].toString(), record["category"].toString(), xml->toString());
    }
}
} // namespace nq::piano
