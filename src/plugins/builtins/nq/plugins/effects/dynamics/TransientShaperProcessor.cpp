/*
 * Passes three parameters to a transient shaper and runs the first two channels through it in
 * place. The constructor fetches the parameter atomics by the ids createLayout registers, and
 * processBlock loads them once per block before processing, so a change takes effect from the next
 * block. prepareToPlay has to come first; until then the audio passes unchanged.
 */
#include "nq/plugins/effects/dynamics/TransientShaperProcessor.h"

#include "nq/plugins/effects/DisplaySections.h"
#include "nq/plugins/effects/ParameterBuilders.h"

namespace nq::plugins
{

InternalPlugin::Info TransientShaperProcessor::info()
{
    return { "NQ Transient Shaper", "Dynamik", 0x4E510018, false, false, 1, false };
}

juce::AudioProcessorValueTreeState::ParameterLayout TransientShaperProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Attack and sustain run from -100 to 100 percent with 0 as the neutral default.
    layout.add (floatParameter ("attack", juce::translate ("Attack"), -100.0f, 100.0f, 1.0f, 1.0f, 0.0f, "%"),
                floatParameter ("sustain", juce::translate ("Sustain"), -100.0f, 100.0f, 1.0f, 1.0f, 0.0f, "%"),
                floatParameter ("output", juce::translate ("Output"), -24.0f, 12.0f, 0.1f, 1.0f, 0.0f, "dB"));
    return layout;
}

TransientShaperProcessor::TransientShaperProcessor()
    : InternalPlugin (info(), createLayout()), attack (parameter ("attack")), sustain (parameter ("sustain")),
      output (parameter ("output"))
{
}

void TransientShaperProcessor::prepareToPlay (double sampleRate, int)
{
    shaper.prepare (sampleRate);
    prepared = true;
}

// prepared stays true, so later blocks are still processed, from the reset state.
void TransientShaperProcessor::releaseResources() { shaper.reset(); }

void TransientShaperProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (buffer.getNumChannels() < 2 || !prepared)
        return;

    // Percent becomes a factor from -1 to 1: a knob at -50 hands over -0.5. The output stays in
    // dB.
    shaper.setAttack (attack->load() * 0.01f);
    shaper.setSustain (sustain->load() * 0.01f);
    shaper.setOutputDb (output->load());

    // Both spans must have the same length n; an empty block gives two empty spans.
    const auto n = static_cast<std::size_t> (buffer.getNumSamples());
    shaper.process ({ buffer.getWritePointer (0), n }, { buffer.getWritePointer (1), n });
}

ui::PanelDescription TransientShaperProcessor::describePanel()
{
    ui::Section main {
        juce::translate ("Transients"),
        { ui::knobWithTooltip (
              "attack",
              "The first milliseconds of every hit. Right: snappier, cuts through. Left: softer, further back"),
          ui::knobWithTooltip ("sustain", "What rings after the hit. Right: more body and room. Left: shorter, drier"),
          ui::knob ("output") }
    };

    ui::PanelDescription description;
    description.title = info().name;
    description.sections = { plugins::transient (*this), std::move (main) };
    return description;
}

} // namespace nq::plugins
