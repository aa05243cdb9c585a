/*
 * Turns host parameters into settings for a four-band compressor and runs the stereo pair through
 * it. The constructor looks up the parameter atomics once by id and processBlock loads them, so
 * the ids built from the band table tie createLayout, the constructor and describePanel together.
 * Within a block the settings go first, then the compression, the meter values, the output gain
 * and last the analyser. Until prepareToPlay has run, blocks pass unchanged. Band reductions reach
 * the panel through atomics.
 */
#include "nq/plugins/effects/dynamics/MultibandCompressorProcessor.h"

#include "nq/plugins/effects/ParameterBuilders.h"
#include "nq/plugins/effects/dynamics/MultibandView.h"

#include "nq/dsp/core/Decibels.h"

#include <algorithm>
#include <cmath>

namespace nq::plugins
{

namespace
{
struct BandRow
{
    const char* id;
    const char* name;
    float attackMs;
    float releaseMs;
};

// The row order is the band index used throughout, from low to high. The id column is the prefix
// of the parameter ids, so changing one renames that band's seven parameters; the times are only
// the defaults of Attack and Release.
constexpr std::array<BandRow, 4> bandTable { {
    { "low", "Low", 30.0f, 200.0f },
    { "lowMid", "Low Mid", 15.0f, 150.0f },
    { "highMid", "High Mid", 10.0f, 100.0f },
    { "high", "High", 5.0f, 80.0f },
} };

constexpr std::array<float, 3> defaultCrossovers { 120.0f, 1000.0f, 6000.0f };

// Clamping keeps a bad index inside the table: band 7 reads row 3, "High".
const BandRow& rowOf (std::size_t band) noexcept { return bandTable[std::min<std::size_t> (band, 3)]; }

juce::String longName (std::size_t band, const char* word)
{
    return juce::translate (rowOf (band).name) + " " + juce::translate (word);
}
} // namespace

InternalPlugin::Info MultibandCompressorProcessor::info()
{
    return { "NQ Multiband Compressor", "Dynamik", 0x4E51000B, false, true, 1, false };
}

juce::String MultibandCompressorProcessor::crossoverParameterId (std::size_t index)
{
    // Ids count from 1 while indices count from 0. describePanel spells these ids out, so a change
    // here has to be made there too.
    return "xover" + juce::String (static_cast<int> (index) + 1);
}

juce::String MultibandCompressorProcessor::bandParameterId (std::size_t band, const juce::String& suffix)
{
    return rowOf (band).id + suffix;
}

juce::String MultibandCompressorProcessor::bandName (std::size_t band) { return rowOf (band).name; }

juce::AudioProcessorValueTreeState::ParameterLayout MultibandCompressorProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (std::size_t i = 0; i < defaultCrossovers.size(); ++i)
        layout.add (floatParameter (crossoverParameterId (i),
                                    juce::translate ("Crossover") + " " + juce::String (static_cast<int> (i) + 1),
                                    30.0f, 16000.0f, 1.0f, 0.3f, defaultCrossovers[i], "Hz"));

    // The suffixes must match those in the constructor and in describePanel letter for letter.
    // Only the visible names are translated; the ids stay the same in every language.
    for (std::size_t b = 0; b < numBands; ++b)
        layout.add (
            floatParameter (bandParameterId (b, "Threshold"), longName (b, "Threshold"), -60.0f, 0.0f, 0.1f, 1.0f,
                            -20.0f, "dB"),
            floatParameter (bandParameterId (b, "Ratio"), longName (b, "Ratio"), 1.0f, 20.0f, 0.1f, 0.4f, 3.0f, ":1"),
            floatParameter (bandParameterId (b, "Attack"), longName (b, "Attack"), 0.1f, 200.0f, 0.1f, 0.3f,
                            bandTable[b].attackMs, "ms"),
            floatParameter (bandParameterId (b, "Release"), longName (b, "Release"), 5.0f, 2000.0f, 1.0f, 0.3f,
                            bandTable[b].releaseMs, "ms"),
            floatParameter (bandParameterId (b, "Gain"), longName (b, "Gain"), -12.0f, 12.0f, 0.1f, 1.0f, 0.0f, "dB"),
            switchParameter (bandParameterId (b, "Solo"), longName (b, "Solo"), false),
            switchParameter (bandParameterId (b, "Bypass"), longName (b, "Bypass"), false));

    layout.add (switchParameter ("sidechain", juce::translate ("Ext. Sidechain"), false),
                floatParameter ("output", juce::translate ("Output"), -24.0f, 12.0f, 0.1f, 1.0f, 0.0f, "dB"));
    return layout;
}

MultibandCompressorProcessor::MultibandCompressorProcessor()
    : InternalPlugin (info(), createLayout()), sidechain (parameter ("sidechain")), output (parameter ("output"))
{
    for (std::size_t i = 0; i < crossovers.size(); ++i)
        crossovers[i] = parameter (crossoverParameterId (i));

    // The order must follow the declaration order of BandValues. The members share one pointer
    // type, so the compiler would accept two swapped entries and the band would read the wrong
    // parameter.
    for (std::size_t b = 0; b < numBands; ++b)
        bandValues[b] = { parameter (bandParameterId (b, "Threshold")), parameter (bandParameterId (b, "Ratio")),
                          parameter (bandParameterId (b, "Attack")),    parameter (bandParameterId (b, "Release")),
                          parameter (bandParameterId (b, "Gain")),      parameter (bandParameterId (b, "Solo")),
                          parameter (bandParameterId (b, "Bypass")) };
}

void MultibandCompressorProcessor::prepareToPlay (double sampleRate, int)
{
    // A NaN, infinite, zero or negative rate is replaced by 44100, and the compressor and the
    // analyser get the same value.
    const auto rate = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 44100.0;
    compressor.prepare (rate);
    analyser.prepare (rate);
    // Zero lies below the 30 Hz minimum of the crossover parameters, so the comparison in
    // processBlock finds a difference and hands the crossovers over again after every prepare.
    handedCrossovers.fill (0.0f);
    prepared = true;
}

// The prepared flag stays set, so a block arriving after this is still processed, starting from
// the reset state.
void MultibandCompressorProcessor::releaseResources() { compressor.reset(); }

void MultibandCompressorProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Returning here also skips the meters and the analyser, which keep what they last received.
    if (buffer.getNumChannels() < 2 || !prepared)
        return;

    std::array<float, 3> wanted {};
    for (std::size_t i = 0; i < wanted.size(); ++i)
        wanted[i] = crossovers[i]->load();

    // A plain comparison on purpose: a NaN never equals itself and so is handed over, where the splitters clamp it.
    if (wanted[0] != handedCrossovers[0] || wanted[1] != handedCrossovers[1] || wanted[2] != handedCrossovers[2])
    {
        compressor.setCrossovers (wanted);
        handedCrossovers = wanted;
    }

    // Band settings are handed over every block without a comparison, unlike the crossovers. Solo
    // and bypass arrive as floats, and above 0.5 counts as on.
    for (std::size_t b = 0; b < numBands; ++b)
    {
        const auto& values = bandValues[b];
        compressor.setBand (b,
                            { values.threshold->load(), values.ratio->load(),
                              static_cast<double> (values.attack->load()), static_cast<double> (values.release->load()),
                              values.gain->load(), values.solo->load() > 0.5f, values.bypass->load() > 0.5f });
    }

    const auto n = static_cast<std::size_t> (buffer.getNumSamples());
    std::span<float> left (buffer.getWritePointer (0), n);
    std::span<float> right (buffer.getWritePointer (1), n);

    // The external key is used only when the switch is on and sidechainOf yields a buffer;
    // otherwise the compressor gets just the pair itself. Channels 0 and 1 of the key are read for
    // the block's n samples.
    if (const auto key = sidechain->load() > 0.5f ? sidechainOf (buffer) : std::nullopt; key.has_value())
        compressor.process (left, right, { key->getReadPointer (0), n }, { key->getReadPointer (1), n });
    else
        compressor.process (left, right);

    for (std::size_t b = 0; b < numBands; ++b)
        bandReductionDb[b].exchange (compressor.getBandReductionDb (b));

    // 0 dB is a gain of exactly 1, so the multiplication is skipped. As an example, -6 dB scales
    // both channels by about 0.5.
    if (const auto o = output->load(); o != 0.0f)
    {
        const auto g = dsp::decibelsToGain (o);
        buffer.applyGain (0, 0, buffer.getNumSamples(), g);
        buffer.applyGain (1, 0, buffer.getNumSamples(), g);
    }

    // Pushed after the output gain, so the spectrum shows the level that leaves the plugin.
    analyser.push (buffer);
}

float MultibandCompressorProcessor::getBandReductionDb (std::size_t band) const noexcept
{
    return bandReductionDb[std::min<std::size_t> (band, numBands - 1)].load();
}

ui::PanelDescription MultibandCompressorProcessor::describePanel()
{
    ui::Section view;
    view.title = juce::translate ("Bands");
    view.customViewHeight = 240;
    // The view keeps a reference to this processor, so the processor must outlive every view made
    // here.
    view.customView = [this] { return std::make_unique<MultibandView> (*this); };

    // The short text replaces the control's own one: the section title already names the band, so
    // "Ratio" is enough where the parameter is called "Low Ratio".
    const auto labelled = [] (const juce::String& id, const char* text)
    {
        auto control = ui::knob (id);
        control.text = juce::translate (text);
        return control;
    };

    ui::Section split {
        juce::translate ("Crossover"),
        { labelled ("xover1", "Split 1"), labelled ("xover2", "Split 2"), labelled ("xover3", "Split 3"),
          ui::knobWithTooltip ("sidechain", "Each band measures its own range of another track. Source: "
                                            "right-click the insert slot, then Sidechain source"),
          ui::knob ("output") }
    };

    ui::PanelDescription description;
    description.title = info().name;
    description.sections = { std::move (view), std::move (split) };

    for (std::size_t b = 0; b < numBands; ++b)
    {
        ui::Section band;
        band.title = juce::translate (rowOf (b).name);
        // Each word is both the id suffix and the key for the translated label, so it has to stay
        // in English here.
        for (const auto* word : { "Threshold", "Ratio", "Attack", "Release", "Gain", "Solo", "Bypass" })
            band.controls.push_back (labelled (bandParameterId (b, word), word));
        // b is captured by value, so each meter keeps its own band after the loop has moved on.
        band.controls.push_back (ui::reductionMeter ([this, b] { return getBandReductionDb (b); }));
        description.sections.push_back (std::move (band));
    }

    return description;
}

} // namespace nq::plugins
