#pragma once

#include "nq/plugins/PluginCatalog.h"

#include <vector>

namespace nq::plugins
{

/** The catalogue rows of the built-in effects in table order, the trim last. */
std::vector<PluginCatalog::Entry> effectEntries();

} // namespace nq::plugins
