#pragma once

#include "nq/plugins/PluginCatalog.h"

#include <optional>

namespace nq::plugins
{

/** The catalogue row of a built-in MIDI effect; nothing for other ids. */
std::optional<PluginCatalog::Entry> midiEffectEntryFor (juce::int32 uniqueId);

} // namespace nq::plugins
