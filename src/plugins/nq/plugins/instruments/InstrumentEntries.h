#pragma once

#include "nq/plugins/PluginCatalog.h"

#include <optional>

namespace nq::plugins
{

/** The catalogue row of a built-in instrument whose processor exists; nothing for other ids. */
std::optional<PluginCatalog::Entry> instrumentEntryFor (juce::int32 uniqueId);

} // namespace nq::plugins
