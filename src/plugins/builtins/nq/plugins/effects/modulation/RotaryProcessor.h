#pragma once

#include "nq/plugins/InternalPlugin.h"

#include "nq/dsp/modulation/RotarySpeaker.h"

namespace nq::plugins
{

/** "NQ Rotary": a rotary-speaker cabinet with tube amplifier, treble horn and bass drum rotor, two microphones. */
class RotaryProcessor : public InternalPlugin
{
public:
    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    RotaryProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    ui::PanelDescription describePanel() override;

    /** The horn's rotation rate after the last block, 0 before any; message thread. */
    float getHornRateHz() const noexcept { return hornRateHz.load(); }

private:
    dsp::modulation::RotarySpeaker::Speed speedIndex() const noexcept;

    std::atomic<float>* speed = nullptr;
    std::atomic<float>* drive = nullptr;
    std::atomic<float>* depth = nullptr;
    std::atomic<float>* balance = nullptr;
    std::atomic<float>* width = nullptr;
    std::atomic<float>* mix = nullptr;

    dsp::modulation::RotarySpeaker speaker;

    bool prepared = false; // the delay lines exist only after prepareToPlay

    std::atomic<float> hornRateHz { 0.0f };
};

} // namespace nq::plugins
