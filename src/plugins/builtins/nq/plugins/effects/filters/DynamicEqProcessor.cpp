/*
 * Runs a four-band equaliser whose bands also move with the signal, and shows the result live.
 * processBlock pushes the cached parameters into the equaliser, processes the buffer in place,
 * then publishes each band's momentary gain through an atomic and feeds the output to the
 * analyser. The display combines those gains with the static parameters in responseDb, so the
 * drawn curve moves with the sound. prepareToPlay must run before blocks are processed.
 */
#include "nq/plugins/effects/filters/DynamicEqProcessor.h"

#include "nq/plugins/effects/ParameterBuilders.h"
#include "nq/plugins/ui/ResponseCurves.h"
#include "nq/plugins/ui/SpectrumCurveView.h"
#include "nq/plugins/ui/Theme.h"

namespace nq::plugins
{

namespace
{
// Start frequency of each band. The size follows numBands, so raising that without adding an entry
// here would leave 0 Hz as a default, below the parameter's 20 Hz minimum.
constexpr std::array<float, DynamicEqProcessor::numBands> dynamicBandFrequencies { 120.0f, 500.0f, 3000.0f, 8000.0f };

// ln(0.5) / ln((630 - 20) / (20000 - 20)): 630 Hz in the middle of the knob.
constexpr float frequencySkew = 0.1986648f;

// Bands count from 0 in the code and from 1 in the ids: band 0 with "Freq" gives "band1Freq".
// Layout, constructor and panel all build their ids here, which keeps them in step.
juce::String dynamicBandId (std::size_t band, const char* suffix)
{
    return "band" + juce::String (static_cast<int> (band) + 1) + suffix;
}

juce::String bandName (std::size_t band, const juce::String& word)
{
    return juce::translate ("Band") + " " + juce::String (static_cast<int> (band) + 1) + " " + word;
}

// Replaces the knob's label with the short word, because the section title already carries the
// band number.
ui::Control bandControl (std::size_t band, const char* suffix, const juce::String& text)
{
    auto control = ui::knob (dynamicBandId (band, suffix));
    control.text = text;
    return control;
}
}

InternalPlugin::Info DynamicEqProcessor::info()
{
    return { "NQ Dynamic EQ", "EQ", 0x4E51001D, false, false, 1, false };
}

juce::AudioProcessorValueTreeState::ParameterLayout DynamicEqProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Each band starts switched on, but with Gain and Range both at 0 dB it neither boosts nor
    // cuts until one of them is moved.
    for (std::size_t b = 0; b < numBands; ++b)
        layout.add (switchParameter (dynamicBandId (b, "On"), bandName (b, juce::translate ("On")), true),
                    floatParameter (dynamicBandId (b, "Freq"), bandName (b, juce::translate ("Freq")), 20.0f, 20000.0f,
                                    1.0f, frequencySkew, dynamicBandFrequencies[b], "Hz"),
                    floatParameter (dynamicBandId (b, "Q"), bandName (b, "Q"), 0.3f, 10.0f, 0.01f, 0.5f, 1.5f, ""),
                    floatParameter (dynamicBandId (b, "Gain"), bandName (b, juce::translate ("Gain")), -18.0f, 18.0f,
                                    0.1f, 1.0f, 0.0f, "dB"),
                    floatParameter (dynamicBandId (b, "Threshold"), bandName (b, juce::translate ("Threshold")), -60.0f,
                                    0.0f, 0.1f, 1.0f, -24.0f, "dB"),
                    floatParameter (dynamicBandId (b, "Range"), bandName (b, juce::translate ("Range")), -18.0f, 18.0f,
                                    0.1f, 1.0f, 0.0f, "dB"));
    return layout;
}

DynamicEqProcessor::DynamicEqProcessor() : InternalPlugin (info(), createLayout())
{
    // The initialisers follow the member order of BandValues. They all have the same type, so two
    // swapped entries would still compile and silently cross two parameters.
    for (std::size_t b = 0; b < numBands; ++b)
        bands[b] = { parameter (dynamicBandId (b, "On")),        parameter (dynamicBandId (b, "Freq")),
                     parameter (dynamicBandId (b, "Q")),         parameter (dynamicBandId (b, "Gain")),
                     parameter (dynamicBandId (b, "Threshold")), parameter (dynamicBandId (b, "Range")) };
}

void DynamicEqProcessor::prepareToPlay (double sampleRate, int)
{
    equaliser.prepare (sampleRate);
    analyser.prepare (sampleRate);
    prepared = true;
}

void DynamicEqProcessor::releaseResources() { equaliser.reset(); }

void DynamicEqProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (buffer.getNumChannels() < 2 || !prepared)
        return;

    for (std::size_t b = 0; b < numBands; ++b)
    {
        const auto& values = bands[b];
        // Sent for each band before process, so the whole block runs with the current values. The
        // order is on, frequency, Q, gain, threshold, range.
        equaliser.setBand (b, { values.on->load() > 0.5f, values.frequency->load(), values.q->load(),
                                values.gain->load(), values.threshold->load(), values.range->load() });
    }

    const auto n = static_cast<std::size_t> (buffer.getNumSamples());
    equaliser.process ({ buffer.getWritePointer (0), n }, { buffer.getWritePointer (1), n });

    // Read back after process, so the meters and the curve get the gains this block ended with.
    for (std::size_t b = 0; b < numBands; ++b)
        dynamicGainsDb[b].exchange (equaliser.getDynamicGainDb (b));

    // Pushed after the equaliser, so the spectrum shows the processed signal.
    analyser.push (buffer);
}

float DynamicEqProcessor::responseDb (float frequencyHz) const
{
    // The bands' decibels are added, which equals multiplying their gains. With all bands off the
    // result is 0 dB, a flat line.
    auto sum = 0.0f;
    for (std::size_t b = 0; b < numBands; ++b)
    {
        const auto& values = bands[b];
        // The bell is drawn at static plus dynamic gain: a Gain of 3 dB with a momentary -5 dB is
        // drawn as a -2 dB bell.
        if (values.on->load() > 0.5f)
            sum += ui::bellDb (frequencyHz, values.frequency->load(), values.gain->load() + getDynamicGainDb (b),
                               values.q->load());
    }
    return sum;
}

ui::PanelDescription DynamicEqProcessor::describePanel()
{
    ui::Section display;
    display.title = juce::translate ("Display");
    // The factory runs when a view is wanted, not here. It and the curve callback hold this, so
    // the view must be gone before the processor is.
    display.customView = [this]() -> std::unique_ptr<juce::Component>
    {
        static const std::array<juce::Colour, numBands> colours { ui::theme::accent, ui::theme::meterLow,
                                                                  ui::theme::meterMid, ui::theme::meterHigh };
        auto& state = getParameterState();
        std::vector<ui::SpectrumCurveView::Handle> handles;
        // One handle per band, tied to that band's frequency, gain and Q parameters and labelled
        // from 1 like the sections below.
        for (std::size_t b = 0; b < numBands; ++b)
            handles.push_back (
                { state.getParameter (dynamicBandId (b, "Freq")), state.getParameter (dynamicBandId (b, "Gain")),
                  state.getParameter (dynamicBandId (b, "Q")), colours[b], juce::String (static_cast<int> (b) + 1) });

        return std::make_unique<ui::SpectrumCurveView> (
            analyser, [this] (float hz) { return responseDb (hz); }, handles);
    };

    ui::PanelDescription description;
    description.title = info().name;
    description.sections.push_back (std::move (display));

    for (std::size_t b = 0; b < numBands; ++b)
    {
        // The dynamic gain can go either way, while a reduction meter expects 0 or below, so the
        // sign is folded: +4 and -4 dB both show as -4. The band index is captured by value
        // because the loop is over when the meter asks.
        auto meter = ui::reductionMeter ([this, b] { return -std::abs (getDynamicGainDb (b)); });
        description.sections.push_back (
            { juce::translate ("Band") + " " + juce::String (static_cast<int> (b) + 1),
              { bandControl (b, "On", juce::translate ("On")), bandControl (b, "Freq", juce::translate ("Freq")),
                bandControl (b, "Q", "Q"), bandControl (b, "Gain", juce::translate ("Gain")),
                bandControl (b, "Threshold", juce::translate ("Threshold")),
                bandControl (b, "Range", juce::translate ("Range")), meter } });
    }

    return description;
}

} // namespace nq::plugins
