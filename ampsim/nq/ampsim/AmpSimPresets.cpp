// The factory presets: compiled-in records, each laid over the default state.
#include "nq/ampsim/AmpSimProcessor.h"

#include "nq/ampsim/BundledContent.h"

namespace nq::ampsim
{
namespace
{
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
        const auto record = parsedResource ("presets_" + id.toString().replaceCharacter ('-', '_') + "_json");
        if (!record.isObject())
            continue;

        auto tree = defaultState.createCopy();
        if (auto* parameters = record.getProperty ("parameters", {}).getDynamicObject())
            for (const auto& member : parameters->getProperties())
                if (auto child = tree.getChildWithProperty ("id", member.name.toString()); child.isValid())
                    child.setProperty ("value", member.value, nullptr);

        if (auto* properties = record.getProperty ("properties", {}).getDynamicObject())
            for (const auto& member : properties->getProperties())
                tree.setProperty (member.name,
                                  member.value.isObject() ? juce::var (juce::JSON::toString (member.value, false, 15))
                                                          : member.value,
                                  nullptr);

        if (auto xml = tree.createXml())
            presetManager.addFactoryPreset (record["name"].toString(), record["category"].toString(), xml->toString());
    }
}
} // namespace nq::ampsim
