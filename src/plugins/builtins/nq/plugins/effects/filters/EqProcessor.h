#pragma once

#include "nq/plugins/InternalPlugin.h"
#include "nq/plugins/analysis/SpectrumAnalyser.h"

#include "nq/dsp/filters/ParametricEq.h"

#include <array>
#include <atomic>
#include <vector>

namespace nq::plugins
{

/**
    "NQ EQ": high-pass and low-pass cuts of 12, 24 or 48 dB per octave, eight bands with type, stereo mode,
    frequency, gain and Q, and an output gain. It feeds its output to a spectrum analyser for the panel and keeps
    the band the panel shows.
*/
class EqProcessor : public InternalPlugin
{
public:
    static constexpr std::size_t numBands = dsp::filters::ParametricEq::numBands;

    /** One band of the band table: its id prefix, default type (choice index) and default frequency. */
    struct BandDefault
    {
        const char* prefix;
        int type;
        float frequencyHz;
    };

    /** The eight bands in rising frequency; a band's position here is its index everywhere. */
    static const std::array<BandDefault, numBands>& bandDefaults();

    /** One handle of the response view; an id is empty where the entry has no such parameter. */
    struct BandDescription
    {
        juce::String frequencyId, gainId, qId, label, typeId, modeId, onId;
    };

    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    /** "HP", the eight bands in index order, "LP". */
    static std::vector<BandDescription> describeBands();

    EqProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    ui::PanelDescription describePanel() override;

    /** The parameters as equaliser settings; any thread. */
    dsp::filters::ParametricEq::Settings readSettings() const noexcept;

    /** Message thread: the response at hz, output gain included, from the parameters alone. */
    float getMagnitudeDb (float hz) const;

    analysis::SpectrumAnalyser& getSpectrumAnalyser() noexcept { return analyser; }

    /** The band index (0..7) both views show; message thread only, not saved. */
    juce::Value& getSelectedBand() noexcept { return selectedBand; }

    /** Message thread: selects a band and tells the views at once; the same band again changes nothing. */
    void selectBand (int index);

private:
    struct BandValues
    {
        std::atomic<float>*on, *type, *mode, *frequency, *gain, *q;
    };

    std::atomic<double> sampleRate { 44100.0 }; // written by prepareToPlay, read by getMagnitudeDb
    analysis::SpectrumAnalyser analyser;
    std::atomic<float>*hpOn, *hpFreq, *hpSlope, *lpOn, *lpFreq, *lpSlope;
    std::array<BandValues, numBands> bandValues {};
    std::atomic<float>* output;
    dsp::filters::ParametricEq equaliser;
    juce::Value selectedBand { juce::var (0) };
};

} // namespace nq::plugins
