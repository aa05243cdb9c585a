#pragma once

#include "nq/plugins/InternalPlugin.h"

#include "nq/dsp/filters/GraphicEq.h"

#include <array>

namespace nq::plugins
{

/** "NQ Graphic EQ 10" (octave bands) and "NQ Graphic EQ 30" (third-octave bands): one gain per band and an output gain.
    */
class GraphicEqProcessor : public InternalPlugin
{
public:
    /** Ten bands give the 10-band plug-in; any other count the 30-band one. */
    static Info info (std::size_t bandCount);
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout (std::size_t bandCount);
    /** "band1", "band2", ... for band index 0, 1, ... */
    static juce::String bandParameterId (std::size_t index);
    /** The band's centre as a short label: "31", "1k", "1k25", "12k5". */
    static juce::String bandLabel (std::size_t bandCount, std::size_t index);

    explicit GraphicEqProcessor (std::size_t bandCount);

    std::size_t getNumBands() const noexcept { return bands; }

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    ui::PanelDescription describePanel() override;

    /** Sets every band to 0 dB with host notification; "output" stays. */
    void flatten();

private:
    void readBandGains() noexcept;

    std::size_t bands;
    std::array<std::atomic<float>*, dsp::filters::GraphicEq::maxBands> bandGains {};
    std::atomic<float>* output = nullptr;
    dsp::filters::GraphicEq equaliser;
};

} // namespace nq::plugins
