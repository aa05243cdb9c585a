#include "nq/ui/plugins/PluginWindowPlaces.h"

#include "nq/files/GuardedParse.h"
#include "nq/services/SettingsItems.h"

#include <cmath>

namespace nq::ui
{
namespace
{
// Far outside any desktop: a damaged setting is ignored rather than believed.
constexpr double farthest = 100000.0;

std::optional<int> coordinate (const juce::var& value)
{
    if (!(value.isInt() || value.isInt64() || value.isDouble()))
        return std::nullopt;
    const auto number = (double)value;
    if (!std::isfinite (number) || std::abs (number) > farthest)
        return std::nullopt;
    return juce::roundToInt (number);
}
} // namespace

PluginWindowPlaces::PluginWindowPlaces (te::PropertyStorage& settings) : storage (settings) {}

juce::var PluginWindowPlaces::load() const
{
    const auto text = services::readSettingsItem (storage, settingsItem).toString();
    // the settings file is ours, but a damaged or hand-edited one must not take more than this
    auto parsed = files::parseGuardedJson (text.toStdString(), { 100000, "Plug-in window places" });
    return parsed && parsed->getDynamicObject() != nullptr ? *parsed : juce::var();
}

std::optional<juce::Point<int>> PluginWindowPlaces::find (const juce::String& pluginName) const
{
    const auto places = load();
    const auto* object = places.getDynamicObject();
    if (object == nullptr || pluginName.isEmpty())
        return std::nullopt;
    const auto place = object->getProperty (pluginName);
    const auto* xy = place.getArray();
    if (xy == nullptr || xy->size() != 2)
        return std::nullopt;
    const auto x = coordinate ((*xy)[0]), y = coordinate ((*xy)[1]);
    if (!x || !y)
        return std::nullopt;
    return juce::Point<int> (*x, *y);
}

void PluginWindowPlaces::remember (const juce::ResizableWindow& window)
{
    if (!window.isOnDesktop() || window.getName().isEmpty())
        return;
    auto places = load();
    if (places.getDynamicObject() == nullptr)
        places = juce::var (new juce::DynamicObject());
    const auto at = window.getPosition();
    places.getDynamicObject()->setProperty (window.getName(), juce::Array<juce::var> { at.x, at.y });
    services::writeSettingsItem (storage, settingsItem, juce::JSON::toString (places, true));
}
} // namespace nq::ui
