#include "nq/ui/plugins/PluginWindowPlaces.h"

#include "nq/files/GuardedParse.h"
#include "nq/services/SettingsItems.h"
#include "nq/ui/window/WorkArea.h"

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

// A frame wider than this is no window manager's: the place holds without it.
constexpr int widestFrameSide = 1000;

std::optional<juce::BorderSize<int>> frameFrom (const juce::Array<juce::var>& numbers)
{
    int sides[4] {};
    for (int i = 0; i < 4; ++i)
    {
        const auto side = coordinate (numbers[2 + i]);
        if (!side || *side < 0 || *side > widestFrameSide)
            return std::nullopt;
        sides[i] = *side;
    }
    return juce::BorderSize<int> (sides[0], sides[1], sides[2], sides[3]);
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

std::optional<PluginWindowPlaces::Place> PluginWindowPlaces::findPlace (const juce::String& pluginName) const
{
    const auto places = load();
    const auto* object = places.getDynamicObject();
    if (object == nullptr || pluginName.isEmpty())
        return std::nullopt;
    const auto place = object->getProperty (pluginName);
    // the client area's corner, then the frame's top, left, bottom and right when one was known
    const auto* numbers = place.getArray();
    if (numbers == nullptr || (numbers->size() != 2 && numbers->size() != 6))
        return std::nullopt;
    const auto x = coordinate ((*numbers)[0]), y = coordinate ((*numbers)[1]);
    if (!x || !y)
        return std::nullopt;
    return Place { { *x, *y }, numbers->size() == 6 ? frameFrom (*numbers) : std::nullopt };
}

std::optional<juce::Point<int>> PluginWindowPlaces::find (const juce::String& pluginName) const
{
    const auto place = findPlace (pluginName);
    return place ? std::optional<juce::Point<int>> (place->client) : std::nullopt;
}

void PluginWindowPlaces::remember (const juce::ResizableWindow& window)
{
    if (!window.isOnDesktop() || window.getName().isEmpty())
        return;
    auto places = load();
    if (places.getDynamicObject() == nullptr)
        places = juce::var (new juce::DynamicObject());
    const auto at = window.getPosition();
    juce::Array<juce::var> numbers { at.x, at.y };
    if (const auto frame = reportedFrameOf (window))
        numbers.addArray (
            juce::Array<juce::var> { frame->getTop(), frame->getLeft(), frame->getBottom(), frame->getRight() });
    places.getDynamicObject()->setProperty (window.getName(), numbers);
    services::writeSettingsItem (storage, settingsItem, juce::JSON::toString (places, true));
}
} // namespace nq::ui
