#pragma once

#include "nq/te/model/Plugin.h"
#include "nq/te/model/RackType.h"

#include <atomic>

namespace nq::te
{

/** A rack on a track (node type "rack"). It hands the track's MIDI and the audio of its
    input channels to the rack and plays the rack's outputs on its output channels.

    Channel i of the instance feeds rack input pin `getInputMapping (i)` and plays rack
    output pin `getOutputMapping (i)`; a mapping of 0 (the MIDI pin) carries no audio. Its
    dry level is how much of the track's own signal stays (linear), its wet level how much of
    the rack's. New ones take two channels wired to pins 1 and 2, dry 0 and wet 1. */
/** What a rack instance plays in one plan: the playback layer binds it to the rack the plan built.
    Audio thread: allocates nothing and takes no lock. */
struct RackInstanceBinding
{
    /** Mixes the rack's outputs into the context's part of its buffer, in place. */
    virtual void render (const PluginRenderContext&) const noexcept = 0;

protected:
    ~RackInstanceBinding() = default;
};

class RackInstance : public Plugin
{
public:
    RackInstance (Edit&, const juce::ValueTree&);

    static inline const char* xmlTypeName = "rack";

    /** The node of a new instance of the rack (with a fresh id). */
    static juce::ValueTree create (RackType&);

    juce::String getName() const override;
    EditItemID getRackTypeID() const;
    RackType::Ptr getRackType() const;

    int getNumInputChannels() const;
    int getNumOutputChannels() const;
    /** At most 64 channels. */
    void setNumInputChannels (int);
    void setNumOutputChannels (int);
    int getInputMapping (int channel) const;
    int getOutputMapping (int channel) const;
    void setInputMapping (int channel, int rackPin);
    void setOutputMapping (int channel, int rackPin);

    float getDryLevel() const;
    float getWetLevel() const;
    void setDryLevel (float);
    void setWetLevel (float);

    /** True when some output channel plays a rack output. */
    bool readsRackOutputs() const;
    /** The rack's latency when the instance plays its outputs, else 0. */
    int getLatencySamples() const override;

    /** Plays the rack its plan bound it to (the context's rackBinding); only the dry part without one. */
    void applyToBuffer (const PluginRenderContext&) override;

    /** The rack's latency as the last plan built found it (message thread). */
    std::atomic<int> rackLatency { 0 };

private:
    std::vector<int> readMap (const juce::Identifier&) const;
    void writeMap (const juce::Identifier&, const std::vector<int>&);

    void initialise (double, int) override {}
};
} // namespace nq::te
