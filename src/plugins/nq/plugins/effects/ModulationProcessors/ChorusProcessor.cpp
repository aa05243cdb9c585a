/*
 * Wraps a stereo chorus as a plug-in: the layout defines five parameters, the constructor looks up
 * their values once, and each audio block turns them into settings for the shared chorus object
 * before processing in place. prepareToPlay must have run before a block is processed. The id
 * strings tie layout, constructor and panel together, so renaming one means changing it in all
 * three.
 */
#include "nq/plugins/effects/ModulationProcessors/ChorusProcessor.h"

#include "nq/plugins/effects/ParameterBuilders.h"

namespace nq::plugins
{

InternalPlugin::Info ChorusProcessor::info()
{
    return { "NQ Chorus", "Modulation", 0x4E510011, false, false, 1, false };
}

juce::AudioProcessorValueTreeState::ParameterLayout ChorusProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (floatParameter ("rate", juce::translate ("Rate"), 0.05f, 10.0f, 0.01f, 0.4f, 0.8f, "Hz"),
                floatParameter ("depth", juce::translate ("Depth"), 0.0f, 100.0f, 1.0f, 1.0f, 40.0f, "%"),
                floatParameter ("delay", juce::translate ("Delay"), 5.0f, 30.0f, 0.1f, 1.0f, 12.0f, "ms"),
                floatParameter ("width", juce::translate ("Width"), 0.0f, 100.0f, 1.0f, 1.0f, 100.0f, "%"),
                floatParameter ("mix", juce::translate ("Mix"), 0.0f, 100.0f, 1.0f, 1.0f, 50.0f, "%"));
    return layout;
}

// The base class receives the layout before the members are initialised, so the lookups by id come
// after the parameters have been handed over. Keeping the results spares the audio thread a search
// by name.
ChorusProcessor::ChorusProcessor()
    : InternalPlugin (info(), createLayout()),
      rate (parameter ("rate")),
      depth (parameter ("depth")),
      delay (parameter ("delay")),
      width (parameter ("width")),
      mix (parameter ("mix"))
{
}

void ChorusProcessor::prepareToPlay (double sampleRate, int)
{
    chorus.prepare (sampleRate);
    prepared = true;
}

void ChorusProcessor::releaseResources()
{
    chorus.reset();
}

void ChorusProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto n = static_cast<std::size_t> (buffer.getNumSamples());
    // Mono, empty or unprepared blocks are left as they came, so the dry signal passes. Channels
    // beyond the second are never touched.
    if (buffer.getNumChannels() < 2 || n == 0 || !prepared)
        return;

    // The values are read once per block, so a knob moved during a block counts from the next one.
    // Percentages become fractions: a depth of 40 gives 0.4 and a mix of 50 gives 0.5. Feedback
    // and the number of voices are fixed and have no parameter.
    dsp::modulation::Chorus::Settings settings;
    settings.delayMs = delay->load();
    settings.depth = depth->load() * 0.01f;
    settings.rateHz = rate->load();
    settings.feedback = 0.0f;
    settings.stereoPhase = width->load() * 0.0025f; // a quarter cycle at 100 %
    settings.mix = mix->load() * 0.01f;
    settings.voices = 3;
    chorus.setSettings (settings);
    chorus.process ({ buffer.getWritePointer (0), n }, { buffer.getWritePointer (1), n });
}

ui::PanelDescription ChorusProcessor::describePanel()
{
    ui::Section main { juce::translate ("Chorus"),
                       { ui::knobWithTooltip ("rate", "Speed of the wavering"),
                         ui::knobWithTooltip ("depth", "How far the copies drift in pitch: low = subtle thickening, high = seasick"),
                         ui::knobWithTooltip ("delay", "Distance of the copies from the original: short = tight, long = roomy") } };
    ui::Section output { juce::translate ("Output"),
                         { ui::knobWithTooltip ("width", "Left and right waver out of step: wider"),
                           ui::knobWithTooltip ("mix", "50 % gives the strongest effect") } };

    ui::PanelDescription description;
    description.title = info().name;
    description.sections = { std::move (main), std::move (output) };
    return description;
}

} // namespace nq::plugins
