/*
 * Runs one gain per band through a stereo graphic equaliser, then applies an output gain. The
 * constructor caches the parameters' atomic pointers, and both prepareToPlay and processBlock copy
 * the current gains into the equaliser through readBandGains. The layout, the labels, the panel
 * and the view name a band by the same index, which bandParameterId turns into an id. The band
 * count is fixed at construction.
 */
#include "nq/plugins/effects/filters/GraphicEqProcessor.h"

#include "nq/plugins/effects/filters/GraphicEqView.h"
#include "nq/plugins/effects/ParameterBuilders.h"

#include "nq/dsp/core/Decibels.h"

#include <cmath>

namespace nq::plugins
{

namespace
{
// Brings any count down to the two layouts: 10 stays 10, while 7 or 31 gives maxBands. The layout
// and the bands member both use it, so each index below bands has a parameter.
std::size_t supportedCount (std::size_t bandCount) noexcept
{
    return bandCount == 10 ? 10 : dsp::filters::GraphicEq::maxBands;
}
}

InternalPlugin::Info GraphicEqProcessor::info (std::size_t bandCount)
{
    if (bandCount == 10)
        return { "NQ Graphic EQ 10", "EQ", 0x4E51000D, false, false, 1, false };

    return { "NQ Graphic EQ 30", "EQ", 0x4E51000E, false, false, 1, false };
}

juce::String GraphicEqProcessor::bandParameterId (std::size_t index)
{
    return "band" + juce::String (static_cast<int> (index) + 1);
}

// Below 1000 Hz the fraction is dropped, so 31.5 gives "31". From 1000 Hz the k stands in for the
// decimal point: 1250 splits into 1 and 250, and "250" loses its trailing zero to give "1k25".
juce::String GraphicEqProcessor::bandLabel (std::size_t bandCount, std::size_t index)
{
    const auto f = dsp::filters::GraphicEq::centreFrequency (bandCount, index);
    if (f < 1000.0f)
        return juce::String (static_cast<int> (std::floor (f)));

    const auto n = static_cast<int> (f);
    auto label = juce::String (n / 1000) + "k";

    if (const auto rest = n % 1000; rest != 0)
    {
        // Padding keeps the place value: a rest of 60 becomes "060" and then "06", where a bare
        // "6" would read as 600. The loop ends because rest is not zero.
        auto digits = juce::String (rest).paddedLeft ('0', 3);
        while (digits.endsWithChar ('0'))
            digits = digits.dropLastCharacters (1);
        label << digits;
    }

    return label;
}

juce::AudioProcessorValueTreeState::ParameterLayout GraphicEqProcessor::createLayout (std::size_t bandCount)
{
    const auto count = supportedCount (bandCount);
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Band names are frequencies and read the same in every language.
    for (std::size_t i = 0; i < count; ++i)
        layout.add (
            floatParameter (bandParameterId (i), bandLabel (count, i) + " Hz", -12.0f, 12.0f, 0.1f, 1.0f, 0.0f, "dB"));

    layout.add (floatParameter ("output", juce::translate ("Output"), -24.0f, 12.0f, 0.1f, 1.0f, 0.0f, "dB"));
    return layout;
}

GraphicEqProcessor::GraphicEqProcessor (std::size_t bandCount)
    : InternalPlugin (info (bandCount), createLayout (bandCount)), bands (supportedCount (bandCount))
{
    output = parameter ("output");
    for (std::size_t i = 0; i < bands; ++i)
        bandGains[i] = parameter (bandParameterId (i));
}

void GraphicEqProcessor::readBandGains() noexcept
{
    for (std::size_t i = 0; i < bands; ++i)
        equaliser.setGainDb (i, bandGains[i]->load());
}

void GraphicEqProcessor::prepareToPlay (double sampleRate, int)
{
    // The gains go in first, so prepare runs with the current fader values already set.
    readBandGains();
    equaliser.prepare (std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 44100.0, bands);
}

void GraphicEqProcessor::releaseResources() { equaliser.reset(); }

void GraphicEqProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // A buffer with fewer than two channels passes through unchanged; in a wider one only channels
    // 0 and 1 are processed.
    if (buffer.getNumChannels() < 2)
        return;

    readBandGains();

    const auto n = static_cast<std::size_t> (buffer.getNumSamples());
    equaliser.process ({ buffer.getWritePointer (0), n }, { buffer.getWritePointer (1), n });

    // 0 dB is a gain of 1, so the multiplication is skipped.
    if (const auto o = output->load(); o != 0.0f)
    {
        const auto g = dsp::decibelsToGain (o);
        buffer.applyGain (0, 0, buffer.getNumSamples(), g);
        buffer.applyGain (1, 0, buffer.getNumSamples(), g);
    }
}

// Goes through the parameters rather than bandGains, so the host and the attached faders hear of
// the change. The default that createLayout gives each band is 0 dB.
void GraphicEqProcessor::flatten()
{
    for (std::size_t i = 0; i < bands; ++i)
        if (auto* band = getParameterState().getParameter (bandParameterId (i)))
            band->setValueNotifyingHost (band->getDefaultValue());
}

ui::PanelDescription GraphicEqProcessor::describePanel()
{
    ui::Section faders;
    faders.title = juce::translate ("Bands");
    faders.customView = [this] { return std::make_unique<GraphicEqView> (*this); };
    for (std::size_t i = 0; i < bands; ++i)
        faders.coveredParameterIds.add (bandParameterId (i));

    auto flat = ui::button ("Flat", [this] { flatten(); });

    ui::Section out;
    out.title = juce::translate ("Output");
    out.controls = { ui::knob ("output"), flat };

    ui::PanelDescription description;
    description.title = getName();
    description.sections = { std::move (faders), std::move (out) };
    return description;
}

} // namespace nq::plugins
