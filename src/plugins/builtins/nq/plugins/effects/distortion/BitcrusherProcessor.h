#pragma once

#include "nq/plugins/InternalPlugin.h"

#include "nq/dsp/nonlinear/Bitcrusher.h"

namespace nq::plugins
{

/** "NQ Bitcrusher": sample-and-hold at a lower rate and rounding to fewer bits, mixed with the dry signal. */
class BitcrusherProcessor : public InternalPlugin
{
public:
    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    BitcrusherProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    ui::PanelDescription describePanel() override;

private:
    std::atomic<float>* bits = nullptr;
    std::atomic<float>* rate = nullptr;
    std::atomic<float>* mix = nullptr;

    dsp::nonlinear::Bitcrusher crusher;

    bool prepared = false; // before prepareToPlay the hold ratio has no sample rate to refer to
};

} // namespace nq::plugins
