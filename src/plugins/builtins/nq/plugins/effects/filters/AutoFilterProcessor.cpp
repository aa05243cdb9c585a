/*
 * Runs a stereo filter with a moving cutoff as a plugin. For each block processBlock gathers the
 * cached parameter atomics into one settings struct, converts percentages and the synced rate on
 * the way, hands it to the filter and lets the filter work on the buffer in place. prepareToPlay
 * must come first, because blocks pass unchanged until then. The panel only names parameter ids
 * and tooltips and adds a filter display section.
 */
#include "nq/plugins/effects/filters/AutoFilterProcessor.h"

#include "nq/plugins/effects/delay/DelayProcessor.h"
#include "nq/plugins/effects/modulation/SyncedRate.h"
#include "nq/plugins/effects/DisplaySections.h"
#include "nq/plugins/effects/ParameterBuilders.h"

namespace nq::plugins
{

InternalPlugin::Info AutoFilterProcessor::info()
{
    return { "NQ Auto Filter", "Filter", 0x4E510015, false, false, 1, false };
}

juce::AudioProcessorValueTreeState::ParameterLayout AutoFilterProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // processBlock casts the type's index straight to the filter mode, so the order of these three
    // names must match the order of that enum. The note's default, 8, is an index into the delay's
    // list of note names, so reordering that list would change what this parameter means.
    layout.add (choiceParameter (
                    "type", juce::translate ("Type"),
                    { juce::translate ("Low-pass"), juce::translate ("Band-pass"), juce::translate ("High-pass") }, 0),
                floatParameter ("cutoff", juce::translate ("Cutoff"), 20.0f, 20000.0f, 1.0f, 0.3f, 1000.0f, "Hz"),
                percentParameter ("resonance", juce::translate ("Resonance"), 40.0f, 100.0f),
                switchParameter ("sync", juce::translate ("Sync"), false),
                choiceParameter ("note", juce::translate ("Note"), DelayProcessor::noteNames(), 8),
                floatParameter ("rate", juce::translate ("Rate"), 0.05f, 10.0f, 0.01f, 0.4f, 1.0f, "Hz"),
                floatParameter ("lfodepth", juce::translate ("LFO Depth"), 0.0f, 4.0f, 0.01f, 1.0f, 0.0f, "oct"),
                floatParameter ("envelope", juce::translate ("Envelope"), -4.0f, 4.0f, 0.01f, 1.0f, 0.0f, "oct"),
                percentParameter ("width", juce::translate ("Width"), 0.0f, 100.0f),
                percentParameter ("mix", juce::translate ("Mix"), 100.0f, 100.0f));
    return layout;
}

AutoFilterProcessor::AutoFilterProcessor()
    : InternalPlugin (info(), createLayout()), type (parameter ("type")), cutoff (parameter ("cutoff")),
      resonance (parameter ("resonance")), sync (parameter ("sync")), note (parameter ("note")),
      rate (parameter ("rate")), lfodepth (parameter ("lfodepth")), envelope (parameter ("envelope")),
      width (parameter ("width")), mix (parameter ("mix"))
{
}

void AutoFilterProcessor::prepareToPlay (double sampleRate, int)
{
    filter.prepare (sampleRate);
    prepared = true;
}

void AutoFilterProcessor::releaseResources() { filter.reset(); }

void AutoFilterProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // The channel test comes first, so a block that is not processed does not ask for the tempo.
    const auto n = static_cast<std::size_t> (buffer.getNumSamples());
    // An empty block returns here too, so new settings reach the filter only together with samples
    // to process.
    if (buffer.getNumChannels() < 2 || n == 0 || !prepared)
        return;

    // The struct is rebuilt for each block, so a knob movement takes effect at the next block
    // boundary.
    dsp::filters::AutoFilter::Settings settings;
    // The stored float is cut to an integer and limited to 0..2, so the cast can't produce a mode
    // outside the three choices.
    settings.mode =
        static_cast<dsp::filters::StateVariableFilter::Mode> (juce::jlimit (0, 2, static_cast<int> (type->load())));
    settings.cutoffHz = cutoff->load();
    settings.resonance = resonance->load() * 0.01f;
    // Note and rate are both passed and the sync switch decides between them: on, the note value
    // and the project tempo set the speed; off, the Rate knob's Hertz do.
    settings.rateHz = syncedRateHz (*this, sync->load() > 0.5f, static_cast<int> (note->load()), rate->load());
    // Depth and envelope are in octaves relative to the cutoff, so they go in unscaled: with the
    // cutoff at 1000 Hz, a depth of 1 sweeps between 500 and 2000 Hz.
    settings.lfoDepthOct = lfodepth->load();
    settings.envelopeOct = envelope->load();
    // The factor is 0.005 and not the 0.01 used for the other percentages, so 0 to 100 % becomes 0
    // to 0.5; a width of 40 % gives 0.2.
    settings.stereoPhase = width->load() * 0.005f;
    settings.mix = mix->load() * 0.01f;
    // Settings go in before process, so this block already uses them. Only channels 0 and 1 are
    // filtered; further channels stay as they are.
    filter.setSettings (settings);
    filter.process ({ buffer.getWritePointer (0), n }, { buffer.getWritePointer (1), n });
}

ui::PanelDescription AutoFilterProcessor::describePanel()
{
    ui::Section main { juce::translate ("Filter"),
                       { ui::knobWithTooltip (
                             "type", "Low-pass removes highs, high-pass removes lows, band-pass keeps a region (wah)"),
                         ui::knobWithTooltip ("cutoff", "Frequency at rest; LFO and envelope move it from here"),
                         ui::knobWithTooltip ("resonance",
                                              "Emphasis at the cutoff frequency: from smooth to whistling") } };
    ui::Section lfo { juce::translate ("LFO"),
                      { ui::knobWithTooltip ("sync", "Time in the project's tempo (note value) instead of Hertz"),
                        ui::knobWithTooltip ("note", "One sweep per note value when synced: . = dotted, T = triplet"),
                        ui::knobWithTooltip ("rate", "Sweeps per second when Sync is off"),
                        ui::knobWithTooltip ("lfodepth", "How far the cutoff sweeps up and down, in octaves") } };
    ui::Section env {
        juce::translate ("Envelope"),
        { ui::knobWithTooltip (
            "envelope",
            "The level of the signal moves the cutoff: positive opens on loud notes (auto-wah), negative closes") }
    };
    ui::Section output { juce::translate ("Output"),
                         { ui::knobWithTooltip ("width", "Left and right sweep out of step: wider"),
                           ui::knob ("mix") } };

    ui::PanelDescription description;
    description.title = info().name;
    // The qualifier is needed: inside this class a bare filter would name the DSP member and not
    // the function that builds the display section.
    description.sections = { plugins::filter (*this), std::move (main), std::move (lfo), std::move (env),
                             std::move (output) };
    return description;
}

} // namespace nq::plugins
