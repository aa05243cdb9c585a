/*
 * Builds one catalogue row for each MIDI effect processor, in the order transpose, chord,
 * arpeggiator.
 */
#include "nq/plugins/midi/MidiEffectEntries.h"

#include "nq/plugins/midi/MidiEffectProcessors.h"

namespace nq::plugins
{

std::vector<PluginCatalog::Entry> midiEffectEntries()
{
    return { catalogEntryOf<TransposeProcessor>(), catalogEntryOf<ChordProcessor>(),
             catalogEntryOf<ArpeggiatorProcessor>() };
}

} // namespace nq::plugins
