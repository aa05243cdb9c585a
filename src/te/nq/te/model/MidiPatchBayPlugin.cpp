/*
 * Rewrites the channel of passing MIDI messages according to a map kept as comma-separated text in
 * the plug-in's node. Changes to that property, undo included, reach the listener, which parses
 * the text into an array of atomics. The audio code reads only those atomics, so it never touches
 * the node or a string.
 */
#include "nq/te/model/MidiPatchBayPlugin.h"

#include "nq/te/model/Edit.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/Track.h"

namespace nq::te
{
namespace
{
MidiPatchBayPlugin::Mappings identity()
{
    MidiPatchBayPlugin::Mappings m {};
    for (int c = 1; c <= 16; ++c)
        m[(size_t)c] = c;
    return m;
}
} // namespace

MidiPatchBayPlugin::MidiPatchBayPlugin (Edit& e, const juce::ValueTree& v) : Plugin (e, v)
{
    readMappings();
    // Reserved up front so that the audio thread seldom has to grow the buffer.
    scratch.ensureSize (4096);
    state.addListener (this);
}

MidiPatchBayPlugin::~MidiPatchBayPlugin() { state.removeListener (this); }

MidiPatchBayPlugin::Mappings MidiPatchBayPlugin::getMappings() const
{
    auto text = state[IDs::channelMap].toString();
    if (text.isEmpty())
        return identity();
    Mappings m {};
    auto entries = juce::StringArray::fromTokens (text, ",", {});
    // Token 0 is a placeholder, so token index equals channel. Indexing past the end gives an
    // empty string, which reads as 0: the text "0,1,2" drops channels 3 to 16.
    for (int c = 1; c <= 16; ++c)
        m[(size_t)c] = juce::jlimit (0, 16, entries[c].getIntValue());
    return m;
}

void MidiPatchBayPlugin::setMappings (const Mappings& m)
{
    juce::StringArray entries;
    for (size_t c = 0; c < m.size(); ++c)
        entries.add (juce::String (c == 0 ? 0 : juce::jlimit (0, 16, m[c])));
    state.setProperty (IDs::channelMap, entries.joinIntoString (","), edit.getUndoManagerPtr());
}

void MidiPatchBayPlugin::setAllSourcesTo (int channel)
{
    Mappings m {};
    for (int c = 1; c <= 16; ++c)
        m[(size_t)c] = channel;
    setMappings (m);
}

MidiPatchBayPlugin* MidiPatchBayPlugin::findFirstOn (Track& track)
{
    for (auto* plugin : track.getPluginList().getPlugins())
        if (auto* bay = dynamic_cast<MidiPatchBayPlugin*> (plugin))
            return bay;
    return nullptr;
}

void MidiPatchBayPlugin::readMappings()
{
    auto m = getMappings();
    for (size_t c = 0; c < m.size(); ++c)
        current[c].store (m[c], std::memory_order_relaxed);
}

void MidiPatchBayPlugin::initialise (double, int) { readMappings(); }

void MidiPatchBayPlugin::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id)
{
    // A ValueTree listener also hears changes in child nodes, hence the check on v.
    if (v == state && id == IDs::channelMap)
        readMappings();
}

void MidiPatchBayPlugin::applyToBuffer (const PluginRenderContext& rc)
{
    if (rc.bufferForMidiMessages == nullptr || rc.bufferForMidiMessages->isEmpty())
        return;
    scratch.clear();
    for (const auto meta : *rc.bufferForMidiMessages)
    {
        // channel messages are at most three bytes: remapped on the stack, nothing allocated
        auto status = meta.numBytes > 0 ? meta.data[0] : 0;
        if (status < 0x80 || status >= 0xf0 || meta.numBytes > 3)
        {
            scratch.addEvent (meta.data, meta.numBytes, meta.samplePosition);
            continue;
        }
        // Status 0x93 is a note-on for channel 4, so entry 4 is read; if that holds 10, the status
        // sent is 0x99.
        auto to = current[(size_t)((status & 0x0f) + 1)].load (std::memory_order_relaxed);
        if (to == 0)
            continue;
        juce::uint8 bytes[3] = { (juce::uint8) ((status & 0xf0) | (to - 1)), 0, 0 };
        for (int i = 1; i < meta.numBytes; ++i)
            bytes[i] = meta.data[i];
        scratch.addEvent (bytes, meta.numBytes, meta.samplePosition);
    }
    // The swap hands over the result without copying; scratch now has the old messages, cleared on
    // the next call.
    rc.bufferForMidiMessages->swapWith (scratch);
}
} // namespace nq::te
