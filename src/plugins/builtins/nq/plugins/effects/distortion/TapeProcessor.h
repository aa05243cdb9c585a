#pragma once

#include "nq/plugins/InternalPlugin.h"

#include "nq/dsp/nonlinear/TapeSaturation.h"

namespace nq::plugins
{

/** "NQ Tape": biased tanh saturation at four times the rate, head bump, tone roll-off, blended with the dry signal. */
class TapeProcessor : public InternalPlugin
{
public:
    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    TapeProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    ui::PanelDescription describePanel() override;

private:
    std::atomic<float>* drive = nullptr;
    std::atomic<float>* bias = nullptr;
    std::atomic<float>* bump = nullptr;
    std::atomic<float>* tone = nullptr;
    std::atomic<float>* output = nullptr;
    std::atomic<float>* mix = nullptr;

    dsp::nonlinear::TapeSaturation saturation;

    bool prepared = false; // the oversamplers and dry rings exist only after prepareToPlay
};

} // namespace nq::plugins
