#pragma once

#include "nq/plugins/PluginCatalog.h"

#include <optional>

namespace nq::plugins
{

/** The catalogue row of a built-in effect whose processor class exists; nothing for a row still without one. */
std::optional<PluginCatalog::Entry> effectEntryFor (juce::int32 uniqueId);

} // namespace nq::plugins
