#pragma once

#include "nq/plugins/InternalPlugin.h"
#include "nq/plugins/ui/LevelProbe.h"

#include "nq/dsp/dynamics/NoiseGate.h"

#include <vector>

namespace nq::plugins
{

/**
    "NQ Gate": a linked stereo noise gate with threshold, range, attack, hold, release and hysteresis, keyed by the
    mean of its own pair or of the side-chain pair.
*/
class GateProcessor : public InternalPlugin
{
public:
    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    GateProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    ui::PanelDescription describePanel() override;

    /** The smallest gain of the last block in dB, -80 to 0. Any thread. */
    float getGainReductionDb() const noexcept { return gainReductionDb.load(); }

    /** The input peak before the gate, for the panel's display. */
    ui::LevelProbe& getInputProbe() noexcept { return inputProbe; }

private:
    std::atomic<float>* threshold;
    std::atomic<float>* range;
    std::atomic<float>* attack;
    std::atomic<float>* hold;
    std::atomic<float>* release;
    std::atomic<float>* hysteresis;
    std::atomic<float>* sidechain;
    dsp::dynamics::NoiseGate gate;
    std::vector<float> gains; // the gate's gain per sample of a chunk; empty until prepared
    std::vector<float> key; // the detector input per sample of a chunk
    std::atomic<float> gainReductionDb { 0.0f }; // written by the audio thread once per block
    ui::LevelProbe inputProbe;
};

} // namespace nq::plugins
