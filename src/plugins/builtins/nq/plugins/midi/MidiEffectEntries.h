#pragma once

#include "nq/plugins/PluginCatalog.h"

#include <vector>

namespace nq::plugins
{

/** The catalogue rows of the built-in MIDI effects in table order. */
std::vector<PluginCatalog::Entry> midiEffectEntries();

} // namespace nq::plugins
