/*
 * Copies a default state tree, then writes a preset's parameter values and root properties onto
 * the copy.
 */
#include "nq/plugins/presets/PresetOverlay.h"

namespace nq::plugins::presets
{
juce::ValueTree layPresetOverDefaults (const juce::ValueTree& defaults, const juce::var& parameters,
                                       const juce::var& properties)
{
    // A ValueTree is a handle to shared data, so only a deep copy leaves the caller's defaults
    // unchanged.
    auto tree = defaults.createCopy();
    // A void var has no dynamic object, so the loop is skipped and the default values stay.
    if (auto* values = parameters.getDynamicObject())
        for (const auto& member : values->getProperties())
            if (auto child = tree.getChildWithProperty ("id", member.name.toString()); child.isValid())
                child.setProperty ("value", member.value, nullptr);

    if (auto* values = properties.getDynamicObject())
        for (const auto& member : values->getProperties())
            tree.setProperty (member.name,
                              member.value.isObject() ? juce::var (juce::JSON::toString (member.value, false, 15))
                                                      : member.value,
                              nullptr);
    return tree;
}
} // namespace nq::plugins::presets
