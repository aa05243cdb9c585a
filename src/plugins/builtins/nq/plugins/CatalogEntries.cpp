/*
 * Joins the effect, instrument and MIDI effect rows into one table, in that order.
 */
#include "nq/plugins/PluginCatalog.h"
#include "nq/plugins/effects/EffectEntries.h"
#include "nq/plugins/instruments/InstrumentEntries.h"
#include "nq/plugins/midi/MidiEffectEntries.h"

namespace nq::plugins
{

std::vector<PluginCatalog::Entry> makeCatalogEntries()
{
    auto entries = effectEntries();
    // Elements of a braced list are const, so each family is copied and the moves empty only that
    // copy.
    for (auto family : { instrumentEntries(), midiEffectEntries() })
        for (auto& entry : family)
            entries.push_back (std::move (entry));

    return entries;
}

} // namespace nq::plugins
