/*
 * Modulates the level of a stereo block with an LFO whose rate is either the free parameter or
 * derived from the host's tempo. Each block first settles and publishes that rate, then fills the
 * engine's settings and processes channels 0 and 1 in place. The panel's LFO display reads the
 * published rate, so it shows the synced speed without working out the tempo itself.
 */
#include "nq/plugins/effects/modulation/TremoloProcessor.h"

#include "nq/plugins/effects/delay/DelayProcessor.h"
#include "nq/plugins/effects/modulation/SyncedRate.h"
#include "nq/plugins/effects/DisplaySections.h"
#include "nq/plugins/effects/ParameterBuilders.h"

namespace nq::plugins
{

InternalPlugin::Info TremoloProcessor::info()
{
    return { "NQ Tremolo", "Modulation", 0x4E510014, false, false, 1, false };
}

juce::AudioProcessorValueTreeState::ParameterLayout TremoloProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Both timing parameters remain in place whatever the sync switch says; it only decides which
    // one syncedRateHz uses. The note names come from the delay effect, whose note lengths are
    // indexed in the same way.
    layout.add (switchParameter ("sync", juce::translate ("Sync"), false),
                choiceParameter ("note", juce::translate ("Note"), DelayProcessor::noteNames(), 5),
                floatParameter ("rate", juce::translate ("Rate"), 0.1f, 20.0f, 0.01f, 0.4f, 5.0f, "Hz"),
                percentParameter ("depth", juce::translate ("Depth"), 60.0f, 100.0f),
                choiceParameter ("shape", juce::translate ("Shape"),
                                 { juce::translate ("Sine"), juce::translate ("Triangle"), juce::translate ("Square") },
                                 0),
                percentParameter ("pan", juce::translate ("Auto Pan"), 0.0f, 100.0f));
    return layout;
}

TremoloProcessor::TremoloProcessor()
    : InternalPlugin (info(), createLayout()), sync (parameter ("sync")), note (parameter ("note")),
      rate (parameter ("rate")), depth (parameter ("depth")), shape (parameter ("shape")), pan (parameter ("pan"))
{
}

void TremoloProcessor::prepareToPlay (double sampleRate, int)
{
    tremolo.prepare (sampleRate);
    prepared = true;
}

void TremoloProcessor::releaseResources() { tremolo.reset(); }

void TremoloProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Parameter values arrive as floats, so the switch counts as on above 0.5 and the note choice
    // is cut to its whole index.
    const auto rateHz = syncedRateHz (*this, sync->load() > 0.5f, static_cast<int> (note->load()), rate->load());
    // Stored ahead of the early return, so the display follows the rate even for mono, empty or
    // unprepared blocks.
    effectiveRateHz.store (rateHz);

    const auto n = static_cast<std::size_t> (buffer.getNumSamples());
    if (buffer.getNumChannels() < 2 || n == 0 || !prepared)
        return;

    dsp::modulation::Tremolo::Settings settings;
    // The index is limited to the three shapes of the layout: 0 sine, 1 triangle, 2 square.
    settings.waveform = juce::jlimit (0, 2, static_cast<int> (shape->load()));
    settings.rateHz = rateHz;
    settings.depth = depth->load() * 0.01f;
    // Percent to fraction and half a cycle in one factor: 100 % gives 0.5, which sets the sides in
    // opposition, 50 % gives 0.25, and 0 keeps them together.
    settings.stereoPhase = pan->load() * 0.005f;
    tremolo.setSettings (settings);
    tremolo.process ({ buffer.getWritePointer (0), n }, { buffer.getWritePointer (1), n });
}

ui::PanelDescription TremoloProcessor::describePanel()
{
    ui::Section time { juce::translate ("Time"),
                       { ui::knobWithTooltip ("sync", "Time in the project's tempo (note value) instead of Hertz"),
                         ui::knobWithTooltip ("note", "One swell per note value when synced: . = dotted, T = triplet"),
                         ui::knobWithTooltip ("rate", "Swells per second when Sync is off") } };
    ui::Section main {
        juce::translate ("Tremolo"),
        { ui::knobWithTooltip ("depth", "How far the level drops: 100 % = down to silence"),
          ui::knobWithTooltip ("shape", "Sine: soft. Triangle: even. Square: chopped"),
          ui::knobWithTooltip (
              "pan", "0 %: both sides swell together (tremolo). 100 %: the sound travels between left and right") }
    };

    ui::PanelDescription description;
    description.title = info().name;
    description.sections = { plugins::lfo (
                                 *this,
                                 [this]
                                 {
                                     // Before the first block the published rate is still 0, so
                                     // the display falls back on the free rate instead of standing
                                     // still. The value is loaded once, so the test and the result
                                     // use the same number.
                                     const auto effective = getEffectiveRateHz();
                                     return effective > 0.0f ? effective : rate->load();
                                 },
                                 "Volume", "shape", "pan"),
                             std::move (time), std::move (main) };
    return description;
}

} // namespace nq::plugins
