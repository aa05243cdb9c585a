#include "nq/te/playback/PlannedPlugin.h"

#include "nq/te/playback/RackRenderer.h"

// A rack instance's audio-thread side: it plays the rack its plan built.
namespace nq::te
{
void PlannedRackBinding::render (const PluginRenderContext& rc) const noexcept
{
    auto& dest = *rc.destBuffer;
    auto start = rc.bufferStartSample, n = rc.bufferNumSamples;
    if (rack == nullptr)
    {
        // no rack behind it (a missing rack type): only the dry part stays
        dest.applyGain (start, n, dry);
        return;
    }

    rack->addInput (dest, start, n, inputs, rc.bufferForMidiMessages);
    if (!reads)
    {
        dest.applyGain (start, n, dry);
        return;
    }

    rack->runOnce (n, rc.editTime, rc.isPlaying, rc.isContiguousWithPreviousBlock);
    for (int ch = 0; ch < dest.getNumChannels(); ++ch)
    {
        auto* data = dest.getWritePointer (ch, start);
        juce::FloatVectorOperations::multiply (data, dry, n);
        if (ch < (int)outputs.size())
            if (auto* rackOutput = rack->getOutput (outputs[(size_t)ch]))
                juce::FloatVectorOperations::addWithMultiply (data, rackOutput, wet, n);
    }
}
} // namespace nq::te
