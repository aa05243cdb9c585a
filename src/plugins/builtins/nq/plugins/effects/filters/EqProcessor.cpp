/*
 * Runs an eight-band equaliser with low and high cut and an output gain. A single function,
 * readSettings, turns the cached parameters into the settings used both for the audio and for the
 * drawn response, so the two agree. The band table fixes display order, id prefixes and defaults,
 * while the layout adds the parameters in a different order to keep older indices stable. The
 * selected band lives in the processor, where the panel's views share it.
 */
#include "nq/plugins/effects/filters/EqProcessor.h"

#include "nq/plugins/effects/ParameterBuilders.h"
#include "nq/plugins/effects/filters/EqBandStrip.h"
#include "nq/plugins/effects/filters/EqView.h"

#include "nq/dsp/core/Decibels.h"

#include <algorithm>
#include <cmath>

namespace nq::plugins
{

namespace
{
using Eq = dsp::filters::ParametricEq;

// Indexed by the slope parameter's choice, so the order must match the texts in slopeParameter.
constexpr std::array<int, 3> slopes { 12, 24, 48 };
// The four bands of the earlier four-band layout keep the first indices, so old automation still finds them.
constexpr std::array<std::size_t, 4> formerBands { 1, 3, 5, 7 };
// Together with formerBands this must cover each index from 0 to 7 exactly once; an index in both
// lists would add the same ids twice, and one in neither would leave a band without parameters.
constexpr std::array<std::size_t, 4> addedBands { 0, 2, 4, 6 };

std::unique_ptr<juce::RangedAudioParameter> slopeParameter (const juce::String& id, const juce::String& name)
{
    return choiceParameter (id, name, { "12 dB/Oct", "24 dB/Oct", "48 dB/Oct" }, 0);
}

/** "{band} Freq" and the like with {band} the translated "Band {number}" of the band's display number. */
juce::String bandName (std::size_t index, const char* pattern)
{
    const auto band =
        juce::translate ("Band {number}").replace ("{number}", juce::String (static_cast<int> (index) + 1));
    return juce::translate (pattern).replace ("{band}", band);
}

// The prefix comes from the table and not from the display number: index 0 with "Freq" gives
// "band5Freq", while index 1 gives "lowFreq".
juce::String idOf (std::size_t index, const char* suffix)
{
    return juce::String (EqProcessor::bandDefaults()[index].prefix) + suffix;
}

void addFrequencyGainQ (juce::AudioProcessorValueTreeState::ParameterLayout& layout, std::size_t i)
{
    // The skew puts 630 Hz at the middle of the knob, so the low octaves get enough travel.
    layout.add (floatParameter (idOf (i, "Freq"), bandName (i, "{band} Freq"), 20.0f, 20000.0f, 1.0f, 0.19866484f,
                                EqProcessor::bandDefaults()[i].frequencyHz, "Hz"),
                floatParameter (idOf (i, "Gain"), bandName (i, "{band} Gain"), -18.0f, 18.0f, 0.1f, 1.0f, 0.0f, "dB"),
                floatParameter (idOf (i, "Q"), bandName (i, "{band} Q"), 0.1f, 10.0f, 0.01f, 0.5f, 0.707f, ""));
}

void addTypeModeOn (juce::AudioProcessorValueTreeState::ParameterLayout& layout, std::size_t i)
{
    // readSettings passes the indices of both choices on as plain integers, so the order of these
    // names is part of what a stored value means. New entries also need wider limits there.
    layout.add (choiceParameter (idOf (i, "Type"), bandName (i, "{band} Type"),
                                 { juce::translate ("Bell"), juce::translate ("Low Shelf"),
                                   juce::translate ("High Shelf"), juce::translate ("Notch") },
                                 EqProcessor::bandDefaults()[i].type),
                choiceParameter (idOf (i, "Mode"), bandName (i, "{band} Mode"),
                                 { juce::translate ("Stereo"), juce::translate ("Mid"), juce::translate ("Side") }, 0),
                switchParameter (idOf (i, "On"), bandName (i, "{band} On"), true));
}

Eq::Cut cutFrom (const std::atomic<float>& on, const std::atomic<float>& frequency,
                 const std::atomic<float>& slope) noexcept
{
    // Negative values are raised to 0 before the cast, since converting a negative float to an
    // unsigned type is undefined. The upper limit of 2 keeps the index inside slopes; a stored 1
    // gives 24 dB per octave.
    const auto index = static_cast<std::size_t> (std::max (0.0f, slope.load()));
    return { on.load() > 0.5f, frequency.load(), slopes[std::min<std::size_t> (index, 2)] };
}
} // namespace

const std::array<EqProcessor::BandDefault, EqProcessor::numBands>& EqProcessor::bandDefaults()
{
    // Sorted by default frequency, which is also the order of the display numbers. The prefixes
    // are out of sequence because they serve as ids: changing one would cut saved settings off
    // from their parameter. The middle number is the index into the Type choice, so "low" starts
    // as a low shelf and "high" as a high shelf.
    static const std::array<BandDefault, numBands> table { {
        { "band5", 0, 60.0f },
        { "low", 1, 100.0f },
        { "band6", 0, 250.0f },
        { "lowMid", 0, 400.0f },
        { "band7", 0, 1000.0f },
        { "highMid", 0, 2500.0f },
        { "band8", 0, 5000.0f },
        { "high", 2, 8000.0f },
    } };
    return table;
}

InternalPlugin::Info EqProcessor::info() { return { "NQ EQ", "EQ", 0x4E510002, false, false, 1, false }; }

juce::AudioProcessorValueTreeState::ParameterLayout EqProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (switchParameter ("hpOn", juce::translate ("HP On"), false),
                floatParameter ("hpFreq", juce::translate ("HP Freq"), 20.0f, 1000.0f, 1.0f, 0.4f, 80.0f, "Hz"));

    // Two passes keep the old positions: after the two high-pass parameters, frequency, gain and Q
    // of the four former bands take 2 to 13, and their type, mode and on follow at 14 to 25.
    // Merging the loops would shift them.
    for (const auto i : formerBands)
        addFrequencyGainQ (layout, i);
    for (const auto i : formerBands)
        addTypeModeOn (layout, i);
    // The added bands come after all of the former ones, at positions 26 to 49, so here one loop
    // can add both groups per band.
    for (const auto i : addedBands)
    {
        addFrequencyGainQ (layout, i);
        addTypeModeOn (layout, i);
    }

    // These sit at the end for the same reason, although they belong with the high-pass and
    // low-pass. A further parameter should be appended after them.
    layout.add (slopeParameter ("hpSlope", juce::translate ("HP Slope")),
                switchParameter ("lpOn", juce::translate ("LP On"), false),
                floatParameter ("lpFreq", juce::translate ("LP Freq"), 1000.0f, 20000.0f, 1.0f, 0.4f, 18000.0f, "Hz"),
                slopeParameter ("lpSlope", juce::translate ("LP Slope")),
                floatParameter ("output", juce::translate ("Output"), -24.0f, 24.0f, 0.1f, 1.0f, 0.0f, "dB"));
    return layout;
}

std::vector<EqProcessor::BandDescription> EqProcessor::describeBands()
{
    // The high-pass is entry 0, the bands are 1 to 8 and the low-pass is 9; EqBandStrip relies on
    // that offset of one. The two cuts leave the gain, Q, type and mode ids empty, as they have no
    // such parameters.
    std::vector<BandDescription> bands;
    bands.push_back ({ "hpFreq", {}, {}, "HP", {}, {}, "hpOn" });
    for (std::size_t i = 0; i < numBands; ++i)
        bands.push_back ({ idOf (i, "Freq"), idOf (i, "Gain"), idOf (i, "Q"), juce::String (static_cast<int> (i) + 1),
                           idOf (i, "Type"), idOf (i, "Mode"), idOf (i, "On") });
    bands.push_back ({ "lpFreq", {}, {}, "LP", {}, {}, "lpOn" });
    return bands;
}

EqProcessor::EqProcessor()
    : InternalPlugin (info(), createLayout()), hpOn (parameter ("hpOn")), hpFreq (parameter ("hpFreq")),
      hpSlope (parameter ("hpSlope")), lpOn (parameter ("lpOn")), lpFreq (parameter ("lpFreq")),
      lpSlope (parameter ("lpSlope"))
{
    for (std::size_t i = 0; i < numBands; ++i)
        bandValues[i] = { parameter (idOf (i, "On")),   parameter (idOf (i, "Type")), parameter (idOf (i, "Mode")),
                          parameter (idOf (i, "Freq")), parameter (idOf (i, "Gain")), parameter (idOf (i, "Q")) };
    output = parameter ("output");
}

Eq::Settings EqProcessor::readSettings() const noexcept
{
    Eq::Settings settings;
    settings.lowCut = cutFrom (*hpOn, *hpFreq, *hpSlope);
    settings.highCut = cutFrom (*lpOn, *lpFreq, *lpSlope);

    for (std::size_t i = 0; i < numBands; ++i)
    {
        const auto& values = bandValues[i];
        auto& band = settings.bands[i];
        band.enabled = values.on->load() > 0.5f;
        // Limited to the number of choices, so a stray value can't select a type or channel mode
        // that doesn't exist.
        band.type = std::clamp (static_cast<int> (values.type->load()), 0, 3);
        band.channelMode = std::clamp (static_cast<int> (values.mode->load()), 0, 2);
        band.frequencyHz = values.frequency->load();
        band.gainDb = values.gain->load();
        band.q = values.q->load();
    }

    return settings;
}

float EqProcessor::getMagnitudeDb (float hz) const
{
    // The curve is computed from the parameters, not measured from the audio. The output gain is
    // added in decibels because processBlock applies it as a separate step after the equaliser.
    return static_cast<float> (Eq::magnitudeDb (readSettings(), hz, static_cast<float> (sampleRate.load()))) +
           output->load();
}

void EqProcessor::selectBand (int index)
{
    // Selecting the current band again does nothing, so listeners aren't called and the controls
    // aren't rebuilt for no reason.
    if (static_cast<int> (selectedBand.getValue()) == index)
        return;

    selectedBand = index;
    // Assigning a juce::Value notifies its listeners later, through the message queue. The
    // synchronous message makes the views follow before this call returns.
    selectedBand.getValueSource().sendChangeMessage (true);
}

void EqProcessor::prepareToPlay (double newSampleRate, int)
{
    // A rate that is NaN, infinite, zero or negative is replaced by 44100 before anything uses it.
    const auto rate = std::isfinite (newSampleRate) && newSampleRate > 0.0 ? newSampleRate : 44100.0;
    // Kept in an atomic because getMagnitudeDb needs the rate as well, and the display may call it
    // while audio is running.
    sampleRate.exchange (rate);
    analyser.prepare (rate);
    // Settings go in before prepare, so the equaliser is prepared with the present parameters and
    // not with its defaults.
    equaliser.setSettings (readSettings());
    equaliser.prepare (rate);
}

void EqProcessor::releaseResources() { equaliser.reset(); }

void EqProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // A buffer with fewer than two channels passes unchanged and isn't analysed either.
    if (buffer.getNumChannels() < 2)
        return;

    equaliser.setSettings (readSettings());

    const auto n = static_cast<std::size_t> (buffer.getNumSamples());
    equaliser.process ({ buffer.getWritePointer (0), n }, { buffer.getWritePointer (1), n });

    // At exactly 0 dB the multiplication is skipped, as it would change nothing. Otherwise the
    // decibels become a factor, about 2 for 6 dB, applied to the two processed channels.
    if (const auto o = output->load(); o != 0.0f)
    {
        const auto g = dsp::decibelsToGain (o);
        buffer.applyGain (0, 0, buffer.getNumSamples(), g);
        buffer.applyGain (1, 0, buffer.getNumSamples(), g);
    }

    // Comes last, so the spectrum includes both the equaliser and the output gain.
    analyser.push (buffer);
}

ui::PanelDescription EqProcessor::describePanel()
{
    ui::Section response;
    response.title = juce::translate ("Frequency response");
    // Both custom views are built on demand and keep a reference to the processor, so they must be
    // destroyed before it.
    response.customView = [this] { return std::make_unique<EqView> (*this); };
    response.customViewHeight = 240;

    ui::Section bands;
    bands.title = juce::translate ("Bands");
    bands.customView = [this] { return std::make_unique<EqBandStrip> (*this); };
    bands.customViewHeight = EqBandStrip::preferredHeight;
    // Names all 48 band parameters, eight bands with six each, as belonging to the strip, because
    // it shows the controls of only one band at a time.
    for (std::size_t i = 0; i < numBands; ++i)
        for (const auto* suffix : { "On", "Type", "Mode", "Freq", "Gain", "Q" })
            bands.coveredParameterIds.add (idOf (i, suffix));

    ui::PanelDescription description;
    description.title = info().name;
    // Both cuts and the output get ordinary knobs, as the band strip covers only the eight bands.
    description.sections = {
        std::move (response),
        std::move (bands),
        { juce::translate ("High-pass"), { ui::knob ("hpOn"), ui::knob ("hpFreq"), ui::knob ("hpSlope") } },
        { juce::translate ("Low-pass"), { ui::knob ("lpOn"), ui::knob ("lpFreq"), ui::knob ("lpSlope") } },
        { juce::translate ("Output"), { ui::knob ("output") } }
    };
    return description;
}

} // namespace nq::plugins
