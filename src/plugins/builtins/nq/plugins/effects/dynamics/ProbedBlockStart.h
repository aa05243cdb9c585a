#pragma once

#include "nq/plugins/ui/LevelProbe.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace nq::plugins
{

/**
    The start of a block of an effect whose display shows its input level: denormals are flushed until processBlock
    returns, the probe sees the whole incoming block before any test (so the display moves also for blocks that
    pass unchanged), and the block is processed only with two channels or more and a prepared processor.
    Audio thread; allocates nothing. Make it a named local of processBlock, not the init-statement of an if: the flush
    ends with its scope.
*/
class ProbedBlockStart
{
public:
    ProbedBlockStart (const juce::AudioBuffer<float>& buffer, ui::LevelProbe& probe, bool prepared) noexcept
        : processes (buffer.getNumChannels() >= 2 && prepared)
    {
        probe.push (buffer);
    }

    /** False: the block passes unchanged and no meter value changes. */
    bool shouldProcess() const noexcept { return processes; }

private:
    juce::ScopedNoDenormals noDenormals; // declared first: in force before anything reads the block
    bool processes;
};

} // namespace nq::plugins
