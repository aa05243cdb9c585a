/*
 * Keeps shortcut overrides as a JSON object in one settings item, mapping command ids to key
 * arrays. Each single change reads the whole map, alters one entry and stores the map again, so
 * other commands keep their overrides.
 */
#include "nq/services/ShortcutService.h"

#include "nq/files/GuardedParse.h"
#include "nq/te/core/PropertyStorage.h"

namespace nq::services
{
namespace
{
constexpr const char* itemName = "nqShortcuts";
} // namespace

ShortcutService::ShortcutService (te::PropertyStorage& engineSettings) : settings (engineSettings) {}

ShortcutService::OverrideMap ShortcutService::getOverrides() const
{
    const auto text = settings.getPropertyItem (te::SettingID::invalid, itemName, juce::String()).toString();
    OverrideMap overrides;
    // The item is no larger than the settings file it came from.
    const auto parsed =
        files::parseGuardedJson (text.toStdString(), { te::PropertyStorage::maxSettingsFileSize, "Shortcuts" });
    // Both a failed parse and valid JSON of another kind, such as an array, end up null here.
    auto* object = parsed ? parsed->getDynamicObject() : nullptr;
    if (object == nullptr)
        return overrides;

    for (const auto& property : object->getProperties())
    {
        juce::StringArray keys;
        if (const auto* list = property.value.getArray())
            for (const auto& key : *list)
                keys.add (key.toString());
        // Set even when the value was no array; the command then counts as having no keys.
        overrides[property.name.toString()] = keys;
    }
    return overrides;
}

void ShortcutService::setOverride (const juce::String& commandId, const juce::StringArray& keys)
{
    auto overrides = getOverrides();
    overrides[commandId] = keys;
    store (overrides);
}

void ShortcutService::clearOverride (const juce::String& commandId)
{
    auto overrides = getOverrides();
    // Erasing the entry brings the default keys back, whereas an empty list would leave the
    // command without keys. An unknown id changes nothing.
    overrides.erase (commandId);
    store (overrides);
}

void ShortcutService::clearAll() { store ({}); }

void ShortcutService::store (const OverrideMap& overrides)
{
    auto object = std::make_unique<juce::DynamicObject>();
    for (const auto& [commandId, keys] : overrides)
    {
        juce::Array<juce::var> list;
        for (const auto& key : keys)
            list.add (key);
        object->setProperty (commandId, list);
    }

    // The var takes over the released object and frees it by reference count.
    settings.setPropertyItem (te::SettingID::invalid, itemName,
                              juce::JSON::toString (juce::var (object.release()), true));
    settings.flushSettingsToDisk();
}
} // namespace nq::services
