#pragma once

#include "nq/te/model/Plugin.h"

#include <array>
#include <atomic>

namespace nq::te
{
class Track;

/** Moves the MIDI passing through it from one channel to another (node type "midiPatchBay"):
    entry c of its map is the channel that source channel c goes to; 0 drops that channel.
    Messages without a channel and the audio pass unchanged. New ones pass every channel
    as it is. */
class MidiPatchBayPlugin
    : public Plugin
    , private juce::ValueTree::Listener
{
public:
    MidiPatchBayPlugin (Edit&, const juce::ValueTree&);
    ~MidiPatchBayPlugin() override;

    static inline const char* xmlTypeName = "midiPatchBay";

    juce::String getName() const override { return "MIDI Patch Bay"; }

    /** Entries 1..16: the channel each source channel goes to (0 = dropped); entry 0 is unused. */
    using Mappings = std::array<int, 17>;
    Mappings getMappings() const;
    /** Stores the map (an undoable edit); out-of-range entries are held to 0..16. */
    void setMappings (const Mappings&);
    /** Sends every source channel 1..16 to `channel`. */
    void setAllSourcesTo (int channel);

    /** The first patch bay in the track's plug-in list, or nullptr. */
    static MidiPatchBayPlugin* findFirstOn (Track&);

    void applyToBuffer (const PluginRenderContext&) override;

private:
    // read by the audio thread, written from the node on the message thread
    std::array<std::atomic<int>, 17> current {};
    juce::MidiBuffer scratch;

    void initialise (double, int) override;
    void readMappings();
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
};
} // namespace nq::te
