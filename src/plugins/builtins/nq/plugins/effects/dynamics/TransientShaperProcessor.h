#pragma once

#include "nq/plugins/InternalPlugin.h"

#include "nq/dsp/dynamics/TransientShaper.h"

namespace nq::plugins
{

/** "NQ Transient Shaper": louder or softer hits ("attack") and longer or shorter ringing ("sustain"),
    level-independent. */
class TransientShaperProcessor : public InternalPlugin
{
public:
    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    TransientShaperProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    ui::PanelDescription describePanel() override;

private:
    std::atomic<float>* attack = nullptr;
    std::atomic<float>* sustain = nullptr;
    std::atomic<float>* output = nullptr;

    dsp::dynamics::TransientShaper shaper;

    bool prepared = false; // before prepareToPlay the envelopes have no time constants
};

} // namespace nq::plugins
