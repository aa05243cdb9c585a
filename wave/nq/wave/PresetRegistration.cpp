/*
 * Turns the factory presets into state XML and adds them to the preset manager. Each preset's
 * values and properties are first laid over a copy of the parameter state, and the resulting texts
 * are shared by all processors in the process.
 */
#include "nq/wave/WaveProcessor.h"
#include "nq/wave/presets/FactoryPreset.h"

#include "nq/plugins/presets/PresetOverlay.h"

namespace nq::wave
{
namespace
{
struct Built
{
    juce::String name, category, xml;
};

juce::String joined (const auto& texts)
{
    juce::StringArray parts;
    for (const auto& t : texts)
        parts.add (juce::String::fromUTF8 (t.c_str()));
    return parts.joinIntoString (",");
}

std::vector<Built> buildAll (const juce::ValueTree& defaults)
{
    std::vector<Built> built;
    for (const auto& preset : presets::factoryPresets())
    {
        auto* parameters = new juce::DynamicObject();
        // The var holds a reference to the new object and so owns it; the raw pointer just serves
        // to fill it.
        const juce::var parametersVar (parameters);
        for (const auto& [id, value] : preset.values)
            parameters->setProperty (juce::String::fromUTF8 (id.c_str()), static_cast<double> (value));
        auto* properties = new juce::DynamicObject();
        const juce::var propertiesVar (properties);
        properties->setProperty ("presetCategory", juce::String::fromUTF8 (preset.category.c_str()));
        properties->setProperty ("presetTags", joined (preset.tags));
        properties->setProperty ("presetMacros", joined (preset.macroNames));
        const auto state = plugins::presets::layPresetOverDefaults (defaults, parametersVar, propertiesVar);
        // A state that gives no XML drops its preset from the list.
        if (const auto xml = state.createXml())
            built.push_back ({ juce::String::fromUTF8 (preset.name.c_str()),
                               juce::String::fromUTF8 (preset.category.c_str()), xml->toString() });
    }
    return built;
}
} // namespace

void WaveProcessor::registerFactoryPresets()
{
    // The first call builds the list from that processor's state at that moment, so it must come
    // while the parameters still hold their defaults; later processors reuse it.
    static const std::vector<Built> built = buildAll (getParameterState().copyState());
    for (const auto& b : built)
        presetManager.addFactoryPreset (b.name, b.category, b.xml);
}
} // namespace nq::wave
