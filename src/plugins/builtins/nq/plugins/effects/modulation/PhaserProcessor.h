#pragma once

#include "nq/plugins/InternalPlugin.h"
#include "nq/plugins/effects/modulation/SweepControls.h"

#include "nq/dsp/modulation/Phaser.h"

namespace nq::plugins
{

/** "NQ Phaser": a chain of all-pass stages swept around a centre frequency, mixed with the dry signal. */
class PhaserProcessor : public InternalPlugin
{
public:
    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    PhaserProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    ui::PanelDescription describePanel() override;

private:
    std::atomic<float>* stages = nullptr;
    std::atomic<float>* centre = nullptr;
    SweepControls controls;

    dsp::modulation::Phaser phaser;

    bool prepared = false; // before prepareToPlay the stage knows no sample rate
};

} // namespace nq::plugins
