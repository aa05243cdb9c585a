#pragma once

#include "nq/plugins/InternalPlugin.h"
#include "nq/plugins/ui/LevelProbe.h"

#include "nq/dsp/dynamics/DeEsser.h"

namespace nq::plugins
{

/** "NQ De-Esser": turns the band above a frequency down while it is louder than a threshold, by at most a range. */
class DeEsserProcessor : public InternalPlugin
{
public:
    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    DeEsserProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    ui::PanelDescription describePanel() override;

    /** The last block's gain reduction, 0 or below; message thread. */
    float getGainReductionDb() const noexcept { return gainReductionDb.load(); }

    /** The input peak before the de-esser, for the panel's display. */
    ui::LevelProbe& getInputProbe() noexcept { return inputProbe; }

private:
    std::atomic<float>* frequency = nullptr;
    std::atomic<float>* threshold = nullptr;
    std::atomic<float>* range = nullptr;
    std::atomic<float>* listen = nullptr;

    dsp::dynamics::DeEsser deEsser;

    bool prepared = false; // the band splitters have no coefficients before prepareToPlay

    std::atomic<float> gainReductionDb { 0.0f };
    ui::LevelProbe inputProbe;
};

} // namespace nq::plugins
