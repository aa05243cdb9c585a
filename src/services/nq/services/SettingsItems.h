#pragma once

#include <juce_core/juce_core.h>

namespace nq::te
{
class PropertyStorage;
}

namespace nq::services
{
/** The program's own named items in the engine's settings (where a window was, how tall a zone
    was): what views remember between runs, kept without their knowing how the engine stores it.
    Message thread only. */
juce::var readSettingsItem (const te::PropertyStorage&, juce::StringRef itemName);

/** Replaces the item; the engine writes its settings to disk at once. */
void writeSettingsItem (te::PropertyStorage&, juce::StringRef itemName, const juce::var& value);
} // namespace nq::services
