/*
 * Maps a MIDI effect's id to a row holding its description and a factory for new processors.
 */
#include "nq/plugins/midi/MidiEffectEntries.h"

#include "nq/plugins/midi/MidiEffectProcessors.h"

namespace nq::plugins
{

namespace
{
// Processor needs a static info() and a default constructor; the lambda captures nothing, so the
// row depends on no other object.
template <typename Processor>
PluginCatalog::Entry entryOf()
{
    return { Processor::info(), []
             { return std::make_unique<Processor>(); } };
}
} // namespace

std::optional<PluginCatalog::Entry> midiEffectEntryFor (juce::int32 uniqueId)
{
    switch (uniqueId)
    {
        case 0x4E510201: return entryOf<TransposeProcessor>();
        case 0x4E510202: return entryOf<ChordProcessor>();
        case 0x4E510203: return entryOf<ArpeggiatorProcessor>();
        default: return std::nullopt;
    }
}

} // namespace nq::plugins
