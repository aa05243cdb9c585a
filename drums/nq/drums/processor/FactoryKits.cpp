/*
 * Registers the built-in kits as presets at start. An index resource lists kit names, a matching
 * JSON resource is parsed for each, and its parameters are laid over the default tree, so a kit
 * only has to hold the values it sets.
 */
#include "nq/drums/processor/FactoryKits.h"

#include "nq/plugins/presets/PresetOverlay.h"

#include <KettavoKits.h>

namespace nq::drums
{
namespace
{
juce::var parseResource (const ResourceLookup& lookup, const juce::String& name)
{
    int size = 0;
    const char* data = lookup (name.toRawUTF8(), size);
    // The parse takes the length from size, so the data needs no terminating zero. Absent or empty
    // data gives a void var, which fails the callers' type checks.
    if (data == nullptr || size <= 0)
        return {};
    return juce::JSON::parse (juce::String::fromUTF8 (data, size));
}
} // namespace

void registerFactoryKits (plugins::presets::PresetManager& presets, const juce::ValueTree& defaultState,
                          const ResourceLookup& lookup)
{
    const juce::var index = parseResource (lookup, "index_json");
    if (!index.isArray())
        return;
    for (const juce::var& entry : *index.getArray())
    {
        // An entry "dry-room" is looked up as "dry_room_json".
        const juce::var kit = parseResource (lookup, entry.toString().replace ("-", "_") + "_json");
        auto* object = kit.getDynamicObject();
        if (object == nullptr)
            continue;

        const juce::ValueTree tree =
            plugins::presets::layPresetOverDefaults (defaultState, object->getProperty ("parameters"));
        const auto xml = tree.createXml();
        if (xml == nullptr)
            continue;
        presets.addFactoryPreset (object->getProperty ("name").toString(), object->getProperty ("category").toString(),
                                  xml->toString());
    }
}

ResourceLookup builtInKits()
{
    return [] (const char* name, int& size) { return KettavoKits::getNamedResource (name, size); };
}
} // namespace nq::drums
