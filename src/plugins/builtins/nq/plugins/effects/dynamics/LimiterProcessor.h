#pragma once

#include "nq/plugins/InternalPlugin.h"
#include "nq/plugins/ui/LevelProbe.h"

#include "nq/dsp/dynamics/Limiter.h"

namespace nq::plugins
{

/**
    "NQ Limiter": a 5 ms look-ahead brick-wall limiter with input gain, ceiling, release, automatic release and
    true-peak detection. Both channels share one gain; the look-ahead is reported as latency.
*/
class LimiterProcessor : public InternalPlugin
{
public:
    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    LimiterProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    ui::PanelDescription describePanel() override;

    /** A state from before true-peak detection existed comes back with it off. */
    void stateRestored (const juce::StringArray& ids) override;

    /** The gain applied to the last sample of the last block, in dB: 0 or below, at least -100. Any thread. */
    float getGainReductionDb() const noexcept { return gainReductionDb.load(); }

    /** The input peak before the input gain, for the panel's display. */
    ui::LevelProbe& getInputProbe() noexcept { return inputProbe; }

private:
    std::atomic<float>* input;
    std::atomic<float>* ceiling;
    std::atomic<float>* release;
    std::atomic<float>* autoRelease;
    std::atomic<float>* truePeak;
    dsp::dynamics::Limiter limiter;
    bool prepared = false; // the limiter owns no delay lines before the first prepareToPlay
    std::atomic<float> gainReductionDb { 0.0f }; // written by the audio thread once per block
    ui::LevelProbe inputProbe;
};

} // namespace nq::plugins
