#include "nq/te/model/RackInstance.h"

#include "nq/te/playback/PlannedPlugin.h"
#include "nq/te/playback/RackRenderer.h"

// The instance's audio-thread side: it plays the rack its plan bound to it, which lives here.
namespace nq::te
{
void RackInstance::applyToBuffer (const PluginRenderContext& rc)
{
    auto& dest = *rc.destBuffer;
    auto start = rc.bufferStartSample, n = rc.bufferNumSamples;
    auto* b = rc.rackBinding;
    if (b == nullptr || b->rack == nullptr)
    {
        // no rack behind it (a missing rack type): only the dry part stays
        dest.applyGain (start, n, b != nullptr ? b->dry : 0.0f);
        return;
    }

    auto& rack = *b->rack;
    rack.addInput (dest, start, n, b->inputs, rc.bufferForMidiMessages);
    if (!b->reads)
    {
        dest.applyGain (start, n, b->dry);
        return;
    }

    rack.runOnce (n, rc.editTime, rc.isPlaying, rc.isContiguousWithPreviousBlock);
    for (int ch = 0; ch < dest.getNumChannels(); ++ch)
    {
        auto* data = dest.getWritePointer (ch, start);
        juce::FloatVectorOperations::multiply (data, b->dry, n);
        if (ch < (int)b->outputs.size())
            if (auto* wet = rack.getOutput (b->outputs[(size_t)ch]))
                juce::FloatVectorOperations::addWithMultiply (data, wet, b->wet, n);
    }
}
} // namespace nq::te
