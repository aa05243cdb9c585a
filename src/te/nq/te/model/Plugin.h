#pragma once

#include <atomic>
#include <cstdint>

#include "nq/te/model/EditItemID.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

namespace nq::te
{
class AutomatableParameter;
class Edit;
struct TempoMap;

/** The node type of a hosted plug-in (its object comes from the hosting layer). */
inline constexpr const char* externalPluginTypeName = "vst";

/** A side-chain wire: a channel of the source track to an input channel of the plug-in. */
struct SidechainWire
{
    int sourceChannel = 0, destChannel = 0;
};

struct RackInstanceBinding;

/** What a plug-in processes in one call on the audio thread. */
struct PluginRenderContext
{
    juce::AudioBuffer<float>* destBuffer = nullptr;
    int bufferStartSample = 0;
    int bufferNumSamples = 0;
    /** MIDI of the block, timed in samples from bufferStartSample; may be null. */
    juce::MidiBuffer* bufferForMidiMessages = nullptr;
    /** Edit time of the block's first sample, in seconds. */
    double editTime = 0.0;
    bool isPlaying = false;
    /** The block follows a jump (start, seek, loop wrap): effects may drop their state. */
    bool isContiguousWithPreviousBlock = true;
    /** The edit's aux buses for this block, indexed by bus number (returns read them). */
    juce::AudioBuffer<float>* const* auxBuses = nullptr;
    /** The buses this track's sends may feed (null where a send would close a loop or the
        track is silenced); same indexing. */
    juce::AudioBuffer<float>* const* sendTargets = nullptr;
    int numAuxBuses = 0;
    /** What the plug-in's side-chain source track played this block (its wires pick the
        channels), or null without a source or where the source would close a loop. */
    const juce::AudioBuffer<float>* sidechainBuffer = nullptr;
    const SidechainWire* sidechainWires = nullptr;
    int numSidechainWires = 0;
    /** The edit's tempo map, to tell hosted plug-ins tempo, signature and position; may be null. */
    const TempoMap* tempoMap = nullptr;
    /** For a rack instance: what the plan that runs it made for it (the rack it plays, its pins
        and levels); null elsewhere. */
    const RackInstanceBinding* rackBinding = nullptr;
};

/** A plug-in of the edit: a view over one PLUGIN node that also processes audio.
    Created on the message thread by the edit's PluginCache and shared by every
    playback plan that runs it; counted references keep it alive until the last plan
    that holds it is freed (on the message thread). */
class Plugin : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Plugin>;

    Plugin (Edit&, const juce::ValueTree&);
    ~Plugin() override;

    Edit& edit;
    juce::ValueTree state;
    const EditItemID itemID;

    EditItemID getItemID() const noexcept { return itemID; }

    /** The node's `type`. */
    juce::String getPluginType() const;
    virtual juce::String getName() const;

    /** Takes the plug-in out of the chain it is in (an undoable edit). */
    void deleteFromParent();

    /** A switched-off plug-in passes its input unchanged. */
    bool isEnabled() const;
    void setEnabled (bool);

    virtual bool isSynth() { return false; }

    /** Set while the plug-in sits ahead of its track's freeze point on a frozen track: its
        sound is in the freeze file and playback leaves it out. */
    bool isFrozen() const noexcept { return frozen.load(); }
    void setFrozen (bool shouldBeFrozen) noexcept { frozen.store (shouldBeFrozen); }
    /** True when the plug-in has a side-chain input. */
    virtual bool canSidechain() { return false; }
    /** The track whose output feeds the side-chain (`sidechainSourceID`); invalid for none. */
    EditItemID getSidechainSourceID() const;
    void setSidechainSourceID (EditItemID);

    using Wire = SidechainWire;
    /** The wires (SIDECHAINCONNECTION children). */
    juce::Array<Wire> getWires() const;
    int getNumWires() const { return getWires().size(); }
    /** Wires the source's left and right to the first two inputs after the main input. */
    void guessSidechainRouting();
    /** The first input channel after the main input. */
    virtual int getFirstSidechainChannel() const { return 2; }

    /** Samples of delay the plug-in adds to what passes through it. */
    virtual int getLatencySamples() const { return 0; }
    /** Message thread: how long the plug-in may go on sounding once its input fell silent
        (a reverb's or a delay's tail); infinite when it may sound on by itself. */
    virtual double getTailSeconds() const { return 0.0; }

    /** Any thread: something that may change what the plug-in plays changed (a parameter, its
        state, its program). A chain resting while the transport stands wakes on it. */
    void noteSoundMayChange() noexcept { soundChanges.fetch_add (1, std::memory_order_release); }
    /** Any thread: grows with every noteSoundMayChange. */
    std::uint32_t getSoundChangeCount() const noexcept { return soundChanges.load (std::memory_order_acquire); }

    /** Message thread, before the plug-in first runs at this rate and block size. */
    void initialiseFully (double sampleRate, int maxBlockSize);
    double getSampleRate() const noexcept { return sampleRate; }

    /** Audio thread: processes the context's part of its buffer in place. */
    virtual void applyToBuffer (const PluginRenderContext&) = 0;

    /** Drops sounding notes and tails (after a stop or a jump). Audio thread. */
    virtual void reset() {}

    /** Message thread, nothing processing it: an offline render starts (true) or ends (false). The
        plug-in starts again from its prepared state, so every render of the same edit sounds the
        same; a hosted one is told it renders offline and prepared again. */
    virtual void setRenderingOffline (bool) { reset(); }

    /** Writes state kept outside the tree (a hosted plug-in's chunk) into the node, outside the
        undo manager: an undo of something else never gives a plug-in an older state. */
    virtual void flushPluginStateToValueTree() {}
    /** True when the plug-in changed itself (in its own window) since its node last took its
        state: the project has changes the tree does not show yet. Message thread. */
    virtual bool hasChangesOutsideTheTree() const { return false; }

    /** True for a hosted plug-in whose processor could not be made: it plays nothing. */
    virtual bool failedToLoad() const { return false; }
    /** Why it could not be loaded; empty when it was. */
    virtual juce::String getLoadError() const { return {}; }
    /** Message thread: in a rack a plug-in offers every output it has (a hosted one switches on
        all its output buses); false when it refuses. */
    virtual bool useAllOutputs() { return true; }
    /** Audio channels it works on when a rack wires its pins: the wider of its input and output
        sides (a hosted plug-in's buses); a plug-in without buses of its own works on a pair. */
    virtual int getNumRackChannels() const { return 2; }

    /** The parameters automation can move, in the plug-in's order. */
    juce::Array<AutomatableParameter*> getAutomatableParameters() const;
    AutomatableParameter* getAutomatableParameterByID (const juce::String& paramID) const;

protected:
    AutomatableParameter& addAutomatableParameter (std::unique_ptr<AutomatableParameter>);
    virtual void initialise (double newSampleRate, int maxBlockSize) = 0;

private:
    std::vector<std::unique_ptr<AutomatableParameter>> parameters;
    std::atomic<bool> frozen { false };
    std::atomic<std::uint32_t> soundChanges { 0 };
    double sampleRate = 0.0;
    int blockSize = 0;

    JUCE_DECLARE_NON_COPYABLE (Plugin)
};
} // namespace nq::te
