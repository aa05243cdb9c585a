/*
 * Builds the catalog's entries from one table of plug-in identities. Each row's id is looked up
 * among the effects, then the MIDI effects, then the instruments, and the first hit is taken. A
 * row found in none of them gets a pass-through processor instead, and the result keeps the
 * table's order.
 */
#include "nq/plugins/PassThroughPlugin.h"
#include "nq/plugins/PluginCatalog.h"
#include "nq/plugins/effects/EffectEntries.h"
#include "nq/plugins/instruments/InstrumentEntries.h"
#include "nq/plugins/midi/MidiEffectEntries.h"

namespace nq::plugins
{

namespace
{
// Rows are filled by position and may stop after the last field that differs from its default, so
// new fields belong at the end.
struct Row
{
    const char* name;
    juce::int32 uniqueId;
    const char* category;
    bool isInstrument = false;
    bool hasSidechain = false;
    juce::int32 outputBusCount = 1;
    bool isMidiEffect = false;
};

// Until each processor class exists, its row creates a pass-through processor with the row's identity.
PluginCatalog::Entry passThrough (const Row& row)
{
    // Info takes the category before the id, the reverse of Row. The lambda holds its own copy,
    // because the row belongs to a local array that is gone when an instance is created later.
    InternalPlugin::Info info { row.name, row.category, row.uniqueId, row.isInstrument,
                                row.hasSidechain, row.outputBusCount, row.isMidiEffect };
    return { info, [info]
             { return std::make_unique<PassThroughPlugin> (info); } };
}
}

std::vector<PluginCatalog::Entry> makeCatalogEntries()
{
    // Short names for the flag columns: yes, no, 8 is an instrument without side-chain and with
    // eight stereo outputs. The MIDI rows spell out the bus count 1 only to reach the last flag.
    constexpr bool yes = true, no = false;

    // Ids must be unique: they are the only key for the lookups below, so two rows sharing one
    // would get the same entry.
    const Row rows[] = {
        { "NQ Gain", 0x4E510001, "Utility" },
        { "NQ EQ", 0x4E510002, "EQ" },
        { "NQ Graphic EQ 10", 0x4E51000D, "EQ" },
        { "NQ Graphic EQ 30", 0x4E51000E, "EQ" },
        { "NQ Compressor", 0x4E510003, "Dynamik", no, yes },
        { "NQ Tube Compressor", 0x4E51000A, "Dynamik", no, yes },
        { "NQ Multiband Compressor", 0x4E51000B, "Dynamik", no, yes },
        { "NQ Limiter", 0x4E510004, "Dynamik" },
        { "NQ Clipper", 0x4E510009, "Dynamik" },
        { "NQ Dizo", 0x4E51000C, "Dynamik" },
        { "NQ Distortion", 0x4E510005, "Verzerrung" },
        { "NQ Gate", 0x4E510008, "Dynamik", no, yes },
        { "NQ Delay", 0x4E510007, "Raum" },
        { "NQ Tube Delay", 0x4E51000F, "Raum" },
        { "NQ Reverb", 0x4E510006, "Raum" },
        { "NQ Chorus", 0x4E510011, "Modulation" },
        { "NQ Flanger", 0x4E510012, "Modulation" },
        { "NQ Phaser", 0x4E510013, "Modulation" },
        { "NQ Tremolo", 0x4E510014, "Modulation" },
        { "NQ Auto Filter", 0x4E510015, "Filter" },
        { "NQ Bitcrusher", 0x4E510016, "Verzerrung" },
        { "NQ De-Esser", 0x4E510017, "Dynamik" },
        { "NQ Transient Shaper", 0x4E510018, "Dynamik" },
        { "NQ Tape", 0x4E510019, "Verzerrung" },
        { "NQ Tuner", 0x4E51001A, "Utility" },
        { "NQ Meter", 0x4E51001B, "Utility" },
        { "NQ Expander", 0x4E51001C, "Dynamik", no, yes },
        { "NQ Dynamic EQ", 0x4E51001D, "EQ" },
        { "NQ Rotary", 0x4E51001E, "Modulation" },
        { "NQ Pitch Shifter", 0x4E51001F, "Modulation" },
        { "NQ Channel Strip", 0x4E510021, "Dynamik" },
        { "NQ Convolution Reverb", 0x4E510022, "Raum" },
        { "NQ Test Generator", 0x4E510020, "Utility" },
        { "NQ Stereo Enhancer", 0x4E510010, "Utility" },
        { "NQ Trim", 0x4E5100F0, "Kanal" },
        { "NQ Synth", 0x4E510101, "Instrument", yes },
        { "Plendra", 0x4E510102, "Instrument", yes, no, 8 },
        { "NQ Transpose", 0x4E510201, "MIDI-Effekt", no, no, 1, yes },
        { "NQ Chord", 0x4E510202, "MIDI-Effekt", no, no, 1, yes },
        { "NQ Arpeggiator", 0x4E510203, "MIDI-Effekt", no, no, 1, yes },
    };

    std::vector<PluginCatalog::Entry> entries;
    // A found entry replaces the row whole, so name, category and flags from the table count only
    // for the fallback. The later lookups run only after a miss, while the fallback entry is built
    // for every row.
    for (const auto& row : rows)
        entries.push_back (effectEntryFor (row.uniqueId).or_else ([&]
                                                                  { return midiEffectEntryFor (row.uniqueId); })
                               .or_else ([&]
                                         { return instrumentEntryFor (row.uniqueId); })
                               .value_or (passThrough (row)));

    return entries;
}

} // namespace nq::plugins
