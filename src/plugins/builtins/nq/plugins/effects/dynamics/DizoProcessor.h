#pragma once

#include "nq/plugins/InternalPlugin.h"
#include "nq/plugins/ui/LevelProbe.h"

#include "nq/dsp/dynamics/DizoStage.h"

namespace nq::plugins
{

/** "NQ Dizo": one knob that makes a mix denser and bigger (the DSP library's DizoStage), and an output trim. */
class DizoProcessor : public InternalPlugin
{
public:
    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    DizoProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    ui::PanelDescription describePanel() override;

    /** The largest band gain of the last block in dB, 0 or more. Any thread. */
    float getBoostDb() const noexcept { return stage.getBoostDb(); }

    /** "+4.5 dB": the boost as the panel's status line shows it. */
    static juce::String boostText (float boostDb);

    /** The input peak, for the panel's display. */
    ui::LevelProbe& getInputProbe() noexcept { return inputProbe; }

private:
    std::atomic<float>* amount;
    std::atomic<float>* output;
    dsp::dynamics::DizoStage stage;
    bool prepared = false;
    ui::LevelProbe inputProbe;
};

} // namespace nq::plugins
