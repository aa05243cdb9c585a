#pragma once

#include "nq/plugins/InternalPlugin.h"

namespace nq::plugins
{

/**
    "NQ Trim": a track's input trim and polarity. The mixer inserts it and drives "trim" and "phase"; it scales the
    main pair by a gain ramped over 20 ms and flips the polarity at block starts. The base's panel and programs apply.
*/
class TrimProcessor : public InternalPlugin
{
public:
    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    TrimProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

private:
    float gainFromParameter() const noexcept;

    std::atomic<float>* trimDb = nullptr;
    std::atomic<float>* phase = nullptr;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> gain;
};

} // namespace nq::plugins
