#pragma once

#include "nq/te/model/Plugin.h"
#include "nq/te/model/RackType.h"

#include <vector>

namespace nq::te
{
class PluginCache;

/** One rack as a plan runs it: its plug-ins in an order where every plug-in follows what
    feeds it, its wires with the delays that line up paths of unequal latency, and the
    buffers it sums its instances' input into. Built on the message thread; run on the audio
    thread once per block, by its first instance that plays its outputs (or at the block's
    end when none does). Input that arrives after the rack ran in a block is heard in the
    next one. A wire that would close a loop inside the rack is left out (silence). */
class RackRenderer
{
public:
    /** Reads the rack as it is now; its plug-ins are readied for the rate and held by `held`. */
    RackRenderer (RackType&, PluginCache&, double sampleRate, int maxBlockSize,
                  juce::ReferenceCountedArray<Plugin>& held);

    const EditItemID rackID;

    /** Samples from the rack's inputs to its outputs. */
    int getLatencySamples() const noexcept { return latency; }

    /** Audio thread: adds an instance's channels (channel i to input pin pins[i]) and its MIDI. */
    void addInput (const juce::AudioBuffer<float>&, int start, int numSamples, const std::vector<int>& pins,
                   const juce::MidiBuffer*) noexcept;
    /** Audio thread: runs the rack unless it ran in this block already. */
    void runOnce (int numSamples, double editTime, bool playing, bool contiguous) noexcept;
    /** Audio thread: the samples of output pin `pin` (1..) of this block, or null. */
    const float* getOutput (int pin) const noexcept;
    /** Audio thread, before anything feeds or plays the rack in a block. */
    void beginBlock() noexcept { ranThisBlock = false; }
    /** Audio thread, once the tracks ran: runs the rack if nothing did in this block (instances
        on the master then play what this run made). */
    void endBlock (int numSamples) noexcept;
    /** Audio thread: drops sounding notes, tails and waiting input. */
    void reset() noexcept;

private:
    struct Node
    {
        Plugin* plugin = nullptr;
        bool active = true;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
        int latencyAtOutput = 0;
    };
    struct AudioWire
    {
        int from = -1, fromChannel = 0, to = -1, toChannel = 0; // node -1: the rack's inputs / outputs
        std::vector<float> delayLine;
        size_t position = 0;
    };
    struct MidiWire
    {
        int from = -1, to = -1;
    };

    std::vector<Node> nodes;
    std::vector<int> order;
    std::vector<AudioWire> audioWires;
    std::vector<MidiWire> midiWires;
    /** Per node (and a last entry for the rack's outputs): the wires that end there. */
    std::vector<std::vector<int>> audioInto, midiInto;
    juce::AudioBuffer<float> inputAudio, outputAudio;
    juce::MidiBuffer inputMidi, outputMidi;
    int numInputPins = 1, numOutputPins = 1, latency = 0;
    bool ranThisBlock = false;
    double lastEditTime = 0.0;
    bool lastPlaying = false;

    void run (int numSamples, double editTime, bool playing, bool contiguous) noexcept;
    void gather (int target, juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi, int numSamples) noexcept;
};
} // namespace nq::te
