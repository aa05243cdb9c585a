#pragma once

#include "nq/plugins/PluginCatalog.h"

#include <vector>

namespace nq::plugins
{

/** The catalogue rows of the built-in instruments in table order. */
std::vector<PluginCatalog::Entry> instrumentEntries();

} // namespace nq::plugins
