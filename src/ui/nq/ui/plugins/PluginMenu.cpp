/*
 * Builds the plug-in menu in sections, each made by a pass over the same array. Every plug-in item
 * carries firstItemId plus its array index, whichever section it appears in. Display names and
 * version comparison are separate functions that the sections draw on.
 */
#include "nq/ui/plugins/PluginMenu.h"

#include "nq/services/plugins/PluginService.h"

#include <map>

namespace nq::ui
{
namespace
{
// Plug-ins with this format are listed without a format suffix and are kept out of the products
// submenu.
const juce::String builtInFormat ("NQ");
} // namespace

const juce::StringArray& productPluginNames()
{
    static const juce::StringArray names { "Brasko", "Kettavo", "Sostavo", "Ondrel", "Corvella" };
    return names;
}

juce::String pluginDisplayName (const services::PluginInfo& plugin)
{
    if (plugin.format == builtInFormat)
        return plugin.name;
    return plugin.name + "  (" + plugin.format + ")";
}

bool isHigherVersion (const juce::String& a, const juce::String& b)
{
    // Parts are compared as numbers, not as text: "1.10" is higher than "1.9" because 10 > 9.
    // "1.2" and "1.2.0" count as equal, so neither is higher. A part without leading digits reads
    // as 0.
    const auto partsA = juce::StringArray::fromTokens (a, ".", {});
    const auto partsB = juce::StringArray::fromTokens (b, ".", {});
    for (int i = 0; i < juce::jmax (partsA.size(), partsB.size()); ++i)
    {
        const auto x = i < partsA.size() ? partsA[i].getLargeIntValue() : 0;
        const auto y = i < partsB.size() ? partsB[i].getLargeIntValue() : 0;
        if (x != y)
            return x > y;
    }
    return false;
}

// firstItemId has to be above 0, because a pop-up menu reports 0 when it is dismissed.
juce::PopupMenu buildPluginMenu (const juce::Array<services::PluginInfo>& plugins, int firstItemId)
{
    juce::PopupMenu menu;
    if (plugins.isEmpty())
    {
        // A disabled item, so its id is not returned as a choice.
        menu.addItem (-1, TRANS ("No plugins found (Plugin Manager: Search and Scan)"), false);
        return menu;
    }

    bool anyFavourite = false;
    for (int i = 0; i < plugins.size(); ++i)
        if (plugins[i].favourite)
        {
            // The header is added with the first favourite, so a list without favourites gets
            // neither header nor separator.
            if (!anyFavourite)
                menu.addSectionHeader (TRANS ("Favorites"));
            anyFavourite = true;
            menu.addItem (firstItemId + i, pluginDisplayName (plugins[i]));
        }
    if (anyFavourite)
        menu.addSeparator();

    juce::PopupMenu products;
    for (const auto& product : productPluginNames())
    {
        int chosen = -1;
        for (int i = 0; i < plugins.size(); ++i)
            if (plugins[i].format != builtInFormat && plugins[i].name == product)
                if (chosen < 0 || isHigherVersion (plugins[i].version, plugins[chosen].version))
                    chosen = i;
        if (chosen >= 0)
        {
            const auto& version = plugins[chosen].version;
            products.addItem (firstItemId + chosen, version.isEmpty() ? product : product + "  " + version);
        }
    }
    if (products.getNumItems() > 0)
    {
        menu.addSubMenu (TRANS ("NQ Plugins"), products);
        menu.addSeparator();
    }

    for (const auto& group : services::PluginService::getGroupNames())
    {
        juce::PopupMenu category;
        // A plug-in whose group is not among the known names appears in no category, but it is
        // still listed by vendor.
        for (int i = 0; i < plugins.size(); ++i)
            if (plugins[i].group == group)
                category.addItem (firstItemId + i, pluginDisplayName (plugins[i]));
        if (category.getNumItems() > 0)
            menu.addSubMenu (services::PluginService::getGroupDisplayName (group), category);
    }

    // std::map orders juce::String keys by code point, case-sensitive
    std::map<juce::String, juce::PopupMenu> vendors;
    for (int i = 0; i < plugins.size(); ++i)
    {
        // Plug-ins without a manufacturer share one submenu, sorted among the vendors by its
        // translated title.
        const auto vendor = plugins[i].manufacturer.isEmpty() ? TRANS ("No vendor") : plugins[i].manufacturer;
        vendors[vendor].addItem (firstItemId + i, pluginDisplayName (plugins[i]));
    }
    juce::PopupMenu byVendor;
    for (auto& [vendor, items] : vendors)
        byVendor.addSubMenu (vendor, items);
    menu.addSeparator();
    menu.addSubMenu (TRANS ("By vendor"), byVendor);
    return menu;
}
} // namespace nq::ui
