#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace nq::te
{
class PropertyStorage;
}

namespace nq::services
{
/** The user's changes to the keyboard shortcuts: for each changed command its whole key list.
    Commands without an entry keep their default keys; an entry with an empty list means the
    user removed every key. Stored as one JSON object in the engine's settings item
    "nqShortcuts"; nothing is cached, every call reads or writes that item. Command ids and key
    descriptions are opaque texts here. Message thread only. */
class ShortcutService
{
public:
    /** Command id to key descriptions, ordered by id. */
    using OverrideMap = std::map<juce::String, juce::StringArray>;

    /** Only the engine's settings are needed; the engine outlives the service. */
    explicit ShortcutService (te::PropertyStorage& engineSettings);

    /** A stored text that is not a JSON object reads as no overrides. */
    OverrideMap getOverrides() const;

    void setOverride (const juce::String& commandId, const juce::StringArray& keys);
    void clearOverride (const juce::String& commandId);
    void clearAll();

    /** Replaces the stored overrides and writes the settings to disk. */
    void store (const OverrideMap& overrides);

private:
    te::PropertyStorage& settings;
};
} // namespace nq::services
