#pragma once

#include "nq/plugins/InternalPlugin.h"

namespace nq::plugins
{

/**
    A catalogue row's processor before its own class exists: the row's identity and buses, no parameters,
    audio and MIDI passed through unchanged (an instrument stays silent).
*/
class PassThroughPlugin : public InternalPlugin
{
public:
    explicit PassThroughPlugin (Info info);

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
};

} // namespace nq::plugins
