#pragma once

#include "nq/plugins/InternalPlugin.h"
#include "nq/plugins/analysis/SpectrumAnalyser.h"

#include "nq/dsp/filters/DynamicEq.h"

#include <array>

namespace nq::plugins
{

/** "NQ Dynamic EQ": four bells whose gain moves, up to a range, with the level inside each band. */
class DynamicEqProcessor : public InternalPlugin
{
public:
    static constexpr std::size_t numBands = 4;

    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    DynamicEqProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    ui::PanelDescription describePanel() override;

    /** The last dynamic gain of a band in dB, without its static gain; an index above 3 reads band 4. */
    float getDynamicGainDb (std::size_t band) const noexcept
    {
        return dynamicGainsDb[juce::jmin (band, numBands - 1)].load();
    }

    /** The static and dynamic bells of the enabled bands at a frequency, in dB; message thread. */
    float responseDb (float frequencyHz) const;

    analysis::SpectrumAnalyser& getAnalyser() noexcept { return analyser; }

private:
    struct BandValues
    {
        std::atomic<float>* on = nullptr;
        std::atomic<float>* frequency = nullptr;
        std::atomic<float>* q = nullptr;
        std::atomic<float>* gain = nullptr;
        std::atomic<float>* threshold = nullptr;
        std::atomic<float>* range = nullptr;
    };

    std::array<BandValues, numBands> bands;
    dsp::filters::DynamicEq equaliser;
    std::array<std::atomic<float>, numBands> dynamicGainsDb {};
    analysis::SpectrumAnalyser analyser;

    bool prepared = false; // the detectors and envelopes have no time constants before prepareToPlay
};

} // namespace nq::plugins
