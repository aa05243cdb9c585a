#pragma once

#include "nq/plugins/InternalPlugin.h"
#include "nq/plugins/analysis/SpectrumAnalyser.h"

#include "nq/dsp/dynamics/MultibandCompressor.h"

#include <array>

namespace nq::plugins
{

/**
    "NQ Multiband Compressor": three crossovers split the pair into four bands, each compressed with its own
    threshold, ratio, attack, release and make-up, soloed or bypassed, optionally keyed by the same band of the
    side-chain; an output gain follows. The output feeds a spectrum analyser for the panel.
*/
class MultibandCompressorProcessor : public InternalPlugin
{
public:
    static constexpr std::size_t numBands = dsp::dynamics::MultibandCompressor::numBands;

    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    /** "xover1" to "xover3" for 0 to 2. */
    static juce::String crossoverParameterId (std::size_t index);
    /** The band's id and the suffix: "lowMid" + "Ratio" = "lowMidRatio"; a band above 3 counts as 3. */
    static juce::String bandParameterId (std::size_t band, const juce::String& suffix);
    /** "Low", "Low Mid", "High Mid", "High" (English); a band above 3 counts as 3. */
    static juce::String bandName (std::size_t band);

    MultibandCompressorProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    ui::PanelDescription describePanel() override;

    /** The band's gain reduction after the last block, 0 or below; a band above 3 reads band 3. Any thread. */
    float getBandReductionDb (std::size_t band) const noexcept;

    analysis::SpectrumAnalyser& getSpectrumAnalyser() noexcept { return analyser; }

private:
    struct BandValues
    {
        std::atomic<float>*threshold, *ratio, *attack, *release, *gain, *solo, *bypass;
    };

    std::array<std::atomic<float>*, 3> crossovers {};
    std::array<BandValues, numBands> bandValues {};
    std::atomic<float>* sidechain;
    std::atomic<float>* output;
    dsp::dynamics::MultibandCompressor compressor;
    std::array<float, 3> handedCrossovers {}; // 0 after prepareToPlay, so the first block always hands them over
    bool prepared = false; // the band compressors own no delay rings before the first prepareToPlay
    std::array<std::atomic<float>, numBands> bandReductionDb {}; // written by the audio thread once per block
    analysis::SpectrumAnalyser analyser;
};

} // namespace nq::plugins
