#pragma once

#include "nq/plugins/InternalPlugin.h"

#include "nq/dsp/generators/SignalGenerator.h"

namespace nq::plugins
{

/** "NQ Test Generator": switched on, replaces the track's signal with a sine, white or pink noise or a sweep. */
class TestGeneratorProcessor : public InternalPlugin
{
public:
    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    TestGeneratorProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    ui::PanelDescription describePanel() override;

private:
    std::atomic<float>* on = nullptr;
    std::atomic<float>* type = nullptr;
    std::atomic<float>* frequency = nullptr;
    std::atomic<float>* level = nullptr;
    std::atomic<float>* sweep = nullptr;

    dsp::generators::SignalGenerator generator;

    bool prepared = false; // before prepareToPlay the generator knows no sample rate
};

} // namespace nq::plugins
