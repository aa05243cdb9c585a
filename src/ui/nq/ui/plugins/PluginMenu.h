#pragma once

#include "nq/services/plugins/PluginInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::ui
{
/** The pop-up from which the user picks a plug-in: favourites, the maker's own products, one
    submenu per category, then everything by vendor. Every plug-in item has the id
    firstItemId + its index in `plugins`, so the caller keeps the list to map a choice back
    (a plug-in may appear several times under one id). Message thread. */
juce::PopupMenu buildPluginMenu (const juce::Array<services::PluginInfo>& plugins, int firstItemId);

/** The maker's product plug-ins, in the order the products submenu offers them. */
const juce::StringArray& productPluginNames();

/** The name a plug-in is listed under: built-ins by name, others with their format after it. */
juce::String pluginDisplayName (const services::PluginInfo& plugin);

/** Whether dotted version a is strictly higher than b (parts compared as integers, a missing part is 0). */
bool isHigherVersion (const juce::String& a, const juce::String& b);
} // namespace nq::ui
