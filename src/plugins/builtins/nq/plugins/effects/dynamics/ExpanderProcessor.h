#pragma once

#include "nq/plugins/InternalPlugin.h"

#include "nq/dsp/dynamics/Expander.h"

namespace nq::plugins
{

/** "NQ Expander": below the threshold the signal is pushed further down by a ratio, at most by a range; can be keyed.
    */
class ExpanderProcessor : public InternalPlugin
{
public:
    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    ExpanderProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    ui::PanelDescription describePanel() override;

    /** The output level of a steady input level at the current threshold, ratio and range, in dB; message thread. */
    float staticOutputDb (float inputDb) const;

    /** The last block's gain reduction, 0 or below; message thread. */
    float getGainReductionDb() const noexcept { return gainReductionDb.load(); }

private:
    std::atomic<float>* threshold = nullptr;
    std::atomic<float>* ratio = nullptr;
    std::atomic<float>* range = nullptr;
    std::atomic<float>* attack = nullptr;
    std::atomic<float>* release = nullptr;
    std::atomic<float>* sidechain = nullptr;

    dsp::dynamics::Expander expander;

    bool prepared = false; // before prepareToPlay the envelope has no time constants

    std::atomic<float> gainReductionDb { 0.0f };
};

} // namespace nq::plugins
