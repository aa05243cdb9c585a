#pragma once

#include "nq/plugins/InternalPlugin.h"

#include "nq/dsp/dynamics/Compressor.h"

namespace nq::plugins
{

/**
    "NQ Compressor": the library's stereo compressor with a side-chain input, a look-ahead that the host
    compensates as latency, an input-level and a gain-reduction meter.
*/
class CompressorProcessor
    : public InternalPlugin
    , private juce::AudioProcessorValueTreeState::Listener
    , public juce::AsyncUpdater
{
public:
    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    CompressorProcessor();
    ~CompressorProcessor() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    ui::PanelDescription describePanel() override;

    /** Peak of the detector input over the last block, -100 dB for silence; message thread. */
    float getInputLevelDb() const noexcept { return inputLevelDb.load(); }
    /** Reduction after the last block, 0 or below; message thread. */
    float getGainReductionDb() const noexcept { return gainReductionDb.load(); }

    /** The static curve at the current settings, for the panel: output dB for an input level in dB. */
    float transferDb (float inputDb) const noexcept;

private:
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void handleAsyncUpdate() override;
    /** Message thread: turns "lookahead" into samples at the prepared rate and reports it as latency. */
    void applyLookahead();

    std::atomic<float>* threshold = nullptr;
    std::atomic<float>* ratio = nullptr;
    std::atomic<float>* attack = nullptr;
    std::atomic<float>* release = nullptr;
    std::atomic<float>* knee = nullptr;
    std::atomic<float>* makeup = nullptr;
    std::atomic<float>* sidechain = nullptr;
    std::atomic<float>* autoMakeup = nullptr;
    std::atomic<float>* mix = nullptr;
    std::atomic<float>* scHighPass = nullptr;
    std::atomic<float>* lookahead = nullptr;

    double sampleRate = 0.0;
    std::atomic<int> lookaheadSamples { 0 }; // written on the message thread, read per block
    dsp::dynamics::Compressor compressor;
    bool prepared = false; // the compressor's rings exist only after prepareToPlay

    std::atomic<float> gainReductionDb { 0.0f };
    std::atomic<float> inputLevelDb { -100.0f };
};

} // namespace nq::plugins
