/*
 * Flattens a rack's plug-ins and wires into a fixed run order and plays it once per block. The
 * constructor drops wires that do not fit, breaks loops, sorts the plug-ins behind what feeds them
 * and delays early audio wires so that parallel paths meet. In a block, instances add their sound
 * through addInput, the first reader triggers runOnce, and readers fetch the result with
 * getOutput; endBlock covers racks nobody read. Input must be in before that first run to be heard
 * in the same block.
 */
#include "nq/te/playback/RackRenderer.h"

#include "nq/te/model/PluginCache.h"
#include "nq/te/model/RackInstance.h"

#include <map>

namespace nq::te
{
namespace
{
// Pin 0 is MIDI at both ends of a wire, so a rack side with 64 pins has 63 audio channels.
constexpr int maxPins = 64;

/** Audio channels a plug-in in a rack works on (its pins 1..n). */
int channelsOf (const Plugin& p) { return juce::jlimit (2, maxPins, p.getNumRackChannels()); }
} // namespace

RackRenderer::RackRenderer (RackType& rack, PluginCache& cache, double sampleRate, int maxBlockSize,
                            juce::ReferenceCountedArray<Plugin>& held)
    : rackID (rack.rackID)
{
    std::map<EditItemID, int> indexOf;
    for (auto& v : rack.getPluginStates())
    {
        auto plugin = cache.getPluginFor (v);
        if (plugin == nullptr || indexOf.count (plugin->getItemID()) > 0)
            continue;
        Node node;
        node.plugin = plugin.get();
        // a rack inside a rack is not run: it could contain itself
        node.active = plugin->isEnabled() && dynamic_cast<RackInstance*> (plugin.get()) == nullptr;
        // Done before the latencies are read further down. Nodes left inactive stay in the graph
        // and hand on what reaches them.
        if (node.active)
            plugin->initialiseFully (sampleRate, maxBlockSize);
        held.addIfNotAlreadyThere (plugin.get());
        node.buffer.setSize (channelsOf (*plugin), maxBlockSize);
        node.buffer.clear();
        node.midi.ensureSize (4096);
        indexOf[plugin->getItemID()] = (int)nodes.size();
        nodes.push_back (std::move (node));
    }
    numInputPins = juce::jlimit (1, maxPins, rack.getInputNames().size());
    numOutputPins = juce::jlimit (1, maxPins, rack.getOutputNames().size());

    // -1 stands for the rack's own inputs or outputs, -2 for a plug-in that has no node.
    auto nodeOf = [&] (EditItemID id) -> int
    {
        if (id.isInvalid())
            return -1;
        auto it = indexOf.find (id);
        return it != indexOf.end() ? it->second : -2;
    };
    // For the rack itself, the source end of a wire counts its input pins and the other end its
    // output pins. A stereo plug-in has 3 pins: MIDI and two channels.
    auto pinsOf = [&] (int node, bool input)
    { return node < 0 ? (input ? numInputPins : numOutputPins) : nodes[(size_t)node].buffer.getNumChannels() + 1; };

    for (auto& c : rack.getConnections())
    {
        auto from = nodeOf (c.source), to = nodeOf (c.dest);
        // gather indexes channels without checking, so a pin out of range must be stopped here, as
        // must a wire joining MIDI to audio.
        if (from == -2 || to == -2 || c.sourcePin < 0 || c.destPin < 0 || c.sourcePin >= pinsOf (from, true) ||
            c.destPin >= pinsOf (to, false) || (c.sourcePin == 0) != (c.destPin == 0))
            continue;
        if (c.sourcePin == 0)
            midiWires.push_back ({ from, to });
        else
        {
            AudioWire w;
            w.from = from;
            w.fromChannel = c.sourcePin - 1;
            w.to = to;
            w.toChannel = c.destPin - 1;
            audioWires.push_back (std::move (w));
        }
    }

    // every plug-in after what feeds it; a wire from a plug-in still being visited closes a loop
    std::vector<int> mark (nodes.size(), 0); // 0 new, 1 visiting, 2 placed
    std::vector<bool> audioDropped (audioWires.size(), false), midiDropped (midiWires.size(), false);
    for (int startNode = 0; startNode < (int)nodes.size(); ++startNode)
    {
        if (mark[(size_t)startNode] != 0)
            continue;
        // A depth-first walk against the wires, with a stack of its own instead of recursion; next
        // lets a node go on where it left off.
        std::vector<std::pair<int, size_t>> stack { { startNode, 0 } }; // node, next wire to look at
        mark[(size_t)startNode] = 1;
        while (!stack.empty())
        {
            auto& [node, next] = stack.back();
            auto total = audioWires.size() + midiWires.size();
            bool descended = false;
            while (!descended && next < total)
            {
                // k counts through the audio wires, then the MIDI wires: with 3 audio wires, k = 4
                // is midiWires[1].
                auto k = next++;
                auto isAudio = k < audioWires.size();
                auto from = isAudio ? audioWires[k].from : midiWires[k - audioWires.size()].from;
                auto to = isAudio ? audioWires[k].to : midiWires[k - audioWires.size()].to;
                if (to != node || from < 0)
                    continue;
                // With wires A to B and B to A and the walk starting at A, B is visited from A and
                // finds A still open: A to B is dropped and the order is B, A.
                if (mark[(size_t)from] == 1)
                    (isAudio ? audioDropped[k] : midiDropped[k - audioWires.size()]) = true;
                else if (mark[(size_t)from] == 0)
                {
                    mark[(size_t)from] = 1;
                    // This may move the stack's storage and leave node and next dangling;
                    // descended ends the loop before either is read again.
                    stack.push_back ({ from, 0 });
                    descended = true;
                }
            }
            if (!descended)
            {
                mark[(size_t)node] = 2;
                order.push_back (node);
                stack.pop_back();
            }
        }
    }

    std::vector<AudioWire> keptAudio;
    for (size_t k = 0; k < audioWires.size(); ++k)
        if (!audioDropped[k])
            keptAudio.push_back (std::move (audioWires[k]));
    audioWires = std::move (keptAudio);
    std::vector<MidiWire> keptMidi;
    for (size_t k = 0; k < midiWires.size(); ++k)
        if (!midiDropped[k])
            keptMidi.push_back (midiWires[k]);
    midiWires = std::move (keptMidi);

    // latency: each input waits for its slowest source
    auto maxDelay = (int)juce::jmin (sampleRate * 10.0, 1.0e7);
    // One slot past the nodes stands for the rack's outputs in audioInto and midiInto.
    auto outputIndex = (int)nodes.size();
    audioInto.assign (nodes.size() + 1, {});
    midiInto.assign (nodes.size() + 1, {});
    for (size_t k = 0; k < audioWires.size(); ++k)
        audioInto[(size_t)(audioWires[k].to < 0 ? outputIndex : audioWires[k].to)].push_back ((int)k);
    for (size_t k = 0; k < midiWires.size(); ++k)
        midiInto[(size_t)(midiWires[k].to < 0 ? outputIndex : midiWires[k].to)].push_back ((int)k);

    auto sourceLatency = [&] (int from) { return from < 0 ? 0 : nodes[(size_t)from].latencyAtOutput; };
    // Sources arriving at 0 and 256 give an arrival of 256: the first wire gets a delay line of
    // 256 samples, the second an empty one, which gather treats as direct.
    auto alignInputs = [&] (int target)
    {
        int arrival = 0;
        for (auto k : audioInto[(size_t)target])
            arrival = juce::jmax (arrival, sourceLatency (audioWires[(size_t)k].from));
        for (auto k : audioInto[(size_t)target])
        {
            auto& w = audioWires[(size_t)k];
            auto delay = juce::jmin (maxDelay, arrival - sourceLatency (w.from));
            w.delayLine.assign ((size_t)juce::jmax (0, delay), 0.0f);
        }
        return arrival;
    };
    // Must follow order, because alignInputs reads the final latencies of the feeding nodes.
    for (auto n : order)
    {
        auto& node = nodes[(size_t)n];
        auto own = node.active ? juce::jlimit (0, maxDelay, node.plugin->getLatencySamples()) : 0;
        node.latencyAtOutput = juce::jmin (maxDelay, alignInputs (n) + own);
    }
    latency = alignInputs (outputIndex);

    inputAudio.setSize (juce::jmax (1, numInputPins - 1), maxBlockSize);
    outputAudio.setSize (juce::jmax (1, numOutputPins - 1), maxBlockSize);
    inputAudio.clear();
    outputAudio.clear();
    inputMidi.ensureSize (4096);
    outputMidi.ensureSize (4096);
}

// Adds, so that several instances can feed one rack. Channels mapped to pin 0 or out of range are
// left out; MIDI is moved to the block's start, so with start 128 an event at 130 lands at 2.
void RackRenderer::addInput (const juce::AudioBuffer<float>& source, int start, int numSamples,
                             const std::vector<int>& pins, const juce::MidiBuffer* midi) noexcept
{
    numSamples = juce::jmin (numSamples, inputAudio.getNumSamples());
    for (size_t ch = 0; ch < pins.size() && (int)ch < source.getNumChannels(); ++ch)
        if (auto pin = pins[ch]; pin > 0 && pin < numInputPins)
            inputAudio.addFrom (pin - 1, 0, source, (int)ch, start, numSamples);
    if (midi != nullptr && !midi->isEmpty())
        inputMidi.addEvents (*midi, start, numSamples, -start);
}

void RackRenderer::runOnce (int numSamples, double editTime, bool playing, bool contiguous) noexcept
{
    if (ranThisBlock)
        return;
    ranThisBlock = true;
    lastEditTime = editTime;
    lastPlaying = playing;
    run (numSamples, editTime, playing, contiguous);
}

void RackRenderer::endBlock (int numSamples) noexcept
{
    // No reader gave a time for this block, so the last known one is used.
    if (!ranThisBlock)
        run (numSamples, lastEditTime, lastPlaying, true);
    ranThisBlock = true;
}

// Pin 2 is channel 1; pin 0 and unknown pins give null, which the binding takes as no wet part.
const float* RackRenderer::getOutput (int pin) const noexcept
{
    return pin > 0 && pin < numOutputPins ? outputAudio.getReadPointer (pin - 1) : nullptr;
}

void RackRenderer::gather (int target, juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi, int numSamples) noexcept
{
    audio.clear (0, numSamples);
    midi.clear();
    for (auto k : audioInto[(size_t)target])
    {
        auto& w = audioWires[(size_t)k];
        auto* src = w.from < 0 ? inputAudio.getReadPointer (w.fromChannel)
                               : nodes[(size_t)w.from].buffer.getReadPointer (w.fromChannel);
        auto* dst = audio.getWritePointer (w.toChannel);
        if (w.delayLine.empty())
        {
            juce::FloatVectorOperations::add (dst, src, numSamples);
            continue;
        }
        auto length = w.delayLine.size();
        auto position = w.position;
        for (int i = 0; i < numSamples; ++i)
        {
            // Reading before writing makes the delay exactly the line's length: with length 3,
            // inputs a, b, c, d come out as 0, 0, 0, a. The position carries over from block to
            // block.
            dst[i] += w.delayLine[position];
            w.delayLine[position] = src[i];
            if (++position == length)
                position = 0;
        }
        w.position = position;
    }
    for (auto k : midiInto[(size_t)target])
    {
        auto from = midiWires[(size_t)k].from;
        midi.addEvents (from < 0 ? inputMidi : nodes[(size_t)from].midi, 0, numSamples, 0);
    }
}

void RackRenderer::run (int numSamples, double editTime, bool playing, bool contiguous) noexcept
{
    numSamples = juce::jmin (numSamples, inputAudio.getNumSamples());
    for (auto n : order)
    {
        auto& node = nodes[(size_t)n];
        gather (n, node.buffer, node.midi, numSamples);
        if (!node.active)
            continue; // passes what reaches it
        PluginRenderContext rc;
        rc.destBuffer = &node.buffer;
        rc.bufferStartSample = 0;
        rc.bufferNumSamples = numSamples;
        rc.bufferForMidiMessages = &node.midi;
        rc.editTime = editTime;
        rc.isPlaying = playing;
        rc.isContiguousWithPreviousBlock = contiguous;
        node.plugin->applyToBuffer (rc);
    }
    gather ((int)nodes.size(), outputAudio, outputMidi, numSamples);
    // Cleared after the last gather, since a rack input may be wired straight to an output.
    inputAudio.clear (0, numSamples);
    inputMidi.clear();
}

void RackRenderer::reset() noexcept
{
    // position may stay where it is, as a line of zeros sounds the same from anywhere.
    for (auto& w : audioWires)
        std::fill (w.delayLine.begin(), w.delayLine.end(), 0.0f);
    inputAudio.clear();
    inputMidi.clear();
    ranThisBlock = false;
}
} // namespace nq::te
