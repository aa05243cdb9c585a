#pragma once

#include "nq/plugins/InternalPlugin.h"

#include "nq/dsp/filters/AutoFilter.h"

namespace nq::plugins
{

/** "NQ Auto Filter": a resonant filter whose cutoff an LFO sweeps and the input level pushes (auto-wah). */
class AutoFilterProcessor : public InternalPlugin
{
public:
    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    AutoFilterProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    ui::PanelDescription describePanel() override;

private:
    std::atomic<float>* type = nullptr;
    std::atomic<float>* cutoff = nullptr;
    std::atomic<float>* resonance = nullptr;
    std::atomic<float>* sync = nullptr;
    std::atomic<float>* note = nullptr;
    std::atomic<float>* rate = nullptr;
    std::atomic<float>* lfodepth = nullptr;
    std::atomic<float>* envelope = nullptr;
    std::atomic<float>* width = nullptr;
    std::atomic<float>* mix = nullptr;

    dsp::filters::AutoFilter filter;

    bool prepared = false; // before prepareToPlay the filters know no sample rate
};

} // namespace nq::plugins
