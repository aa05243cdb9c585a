#pragma once

#include "nq/plugins/InternalPlugin.h"

#include "nq/dsp/dynamics/TubeCompressor.h"

namespace nq::plugins
{

/**
    "NQ Tube Compressor": a soft-knee RMS compressor keyed by its input or the side-chain, followed by a tube stage,
    with a dry/wet mix and an output gain. Its latency is the tube stage's oversampler, 35 samples.
*/
class TubeCompressorProcessor : public InternalPlugin
{
public:
    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    TubeCompressorProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    ui::PanelDescription describePanel() override;

    /** Reduction after the last block, 0 or below; message thread. */
    float getGainReductionDb() const noexcept { return gainReductionDb.load(); }
    /** Peak of the last block's key in dB, -100 for silence; message thread. */
    float getDetectorLevelDb() const noexcept { return detectorLevelDb.load(); }

    /** The panel's curve in dB: threshold and ratio with a 12 dB knee, plus the output gain; drive and mix are not
        drawn. */
    float transferDb (float inputDb) const noexcept;

private:
    std::atomic<float>* threshold = nullptr;
    std::atomic<float>* ratio = nullptr;
    std::atomic<float>* attack = nullptr;
    std::atomic<float>* release = nullptr;
    std::atomic<float>* drive = nullptr;
    std::atomic<float>* character = nullptr;
    std::atomic<float>* output = nullptr;
    std::atomic<float>* mix = nullptr;
    std::atomic<float>* sidechain = nullptr;
    std::atomic<float>* scHighPass = nullptr;

    dsp::dynamics::TubeCompressor compressor;
    bool prepared = false;

    std::atomic<float> gainReductionDb { 0.0f };
    std::atomic<float> detectorLevelDb { -100.0f };
};

} // namespace nq::plugins
