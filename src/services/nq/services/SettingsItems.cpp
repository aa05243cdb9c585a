#include "nq/services/SettingsItems.h"

#include "nq/te/core/PropertyStorage.h"

namespace nq::services
{
// The program's items sit under no named setting of the engine's.
juce::var readSettingsItem (const te::PropertyStorage& settings, juce::StringRef itemName)
{
    return settings.getPropertyItem (te::SettingID::invalid, itemName);
}

void writeSettingsItem (te::PropertyStorage& settings, juce::StringRef itemName, const juce::var& value)
{
    settings.setPropertyItem (te::SettingID::invalid, itemName, value);
}
} // namespace nq::services
