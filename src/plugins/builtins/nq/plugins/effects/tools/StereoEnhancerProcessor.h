#pragma once

#include "nq/plugins/InternalPlugin.h"

#include "nq/dsp/spatial/StereoEnhancer.h"

namespace nq::plugins
{

/** "NQ Stereo Enhancer": side-signal width, mono bass and a mono-safe enhancement; reports the output correlation. */
class StereoEnhancerProcessor : public InternalPlugin
{
public:
    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    StereoEnhancerProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    ui::PanelDescription describePanel() override;

    /** Output correlation at the end of the last block, -1 to +1; message thread. */
    float getCorrelation() const noexcept { return correlation.load(); }

    /** "Correlation" and the value with two decimals and its sign, such as "Correlation +0.87". */
    static juce::String correlationText (float value);

private:
    std::atomic<float>* width = nullptr;
    std::atomic<float>* bassmono = nullptr;
    std::atomic<float>* enhance = nullptr;
    std::atomic<float>* output = nullptr;

    dsp::spatial::StereoEnhancer enhancer;

    bool prepared = false; // the mid delay line exists only after prepareToPlay

    std::atomic<float> correlation { 0.0f };
};

} // namespace nq::plugins
