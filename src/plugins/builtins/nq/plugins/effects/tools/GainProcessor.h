#pragma once

#include "nq/plugins/InternalPlugin.h"

namespace nq::plugins
{

/** "NQ Gain": all channels raised or lowered by up to 24 dB, every change ramped linearly over 20 ms. */
class GainProcessor : public InternalPlugin
{
public:
    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    GainProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    ui::PanelDescription describePanel() override;

private:
    /** Recomputes the ramp length for the stored rate and duration and jumps to the target. */
    void applyRampLength() noexcept;
    void setTarget (float newTarget) noexcept;
    float nextGain() noexcept;
    float gainFromParameter() const noexcept;

    std::atomic<float>* gainDb = nullptr;
    float currentGain = 0.0f;
    float targetGain = 0.0f;
    int remainingSteps = 0;
    float stepPerSample = 0.0f;
    int rampLength = 0;
    double sampleRate = 0.0; // 0 until prepared: blocks before then pass unchanged
    double rampSeconds = 0.0;
};

} // namespace nq::plugins
