#pragma once

#include "nq/plugins/InternalPlugin.h"
#include "nq/plugins/effects/modulation/SweepControls.h"

#include "nq/dsp/modulation/Chorus.h"

namespace nq::plugins
{

/** "NQ Flanger": one short, swept, fed-back delayed copy mixed with the dry signal. */
class FlangerProcessor : public InternalPlugin
{
public:
    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    FlangerProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    ui::PanelDescription describePanel() override;

private:
    SweepControls controls;

    dsp::modulation::Chorus chorus;

    bool prepared = false; // the delay lines exist only after prepareToPlay
};

} // namespace nq::plugins
