/*
 * Transposes a stereo signal in place: each block copies the current parameter values into the
 * shifter, converted to its units, and then runs it over channels 0 and 1. The engine has to be
 * prepared first, and until then blocks leave as they came. The panel pairs these parameters with
 * a pitch display.
 */
#include "nq/plugins/effects/modulation/PitchShifterProcessor.h"

#include "nq/plugins/effects/DisplaySections.h"
#include "nq/plugins/effects/ParameterBuilders.h"

namespace nq::plugins
{

InternalPlugin::Info PitchShifterProcessor::info()
{
    return { "NQ Pitch Shifter", "Modulation", 0x4E51001F, false, false, 1, false };
}

juce::AudioProcessorValueTreeState::ParameterLayout PitchShifterProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Semitones and cents are added in processBlock, so with both at their ends the requested
    // shift reaches 25 semitones either way.
    layout.add (floatParameter ("semitones", juce::translate ("Semitones"), -24.0f, 24.0f, 1.0f, 1.0f, 0.0f, "st"),
                floatParameter ("cents", juce::translate ("Cents"), -100.0f, 100.0f, 1.0f, 1.0f, 0.0f, "ct"),
                floatParameter ("grain", juce::translate ("Grain"), 20.0f, 120.0f, 1.0f, 1.0f, 60.0f, "ms"),
                floatParameter ("feedback", juce::translate ("Feedback"), 0.0f, 90.0f, 1.0f, 1.0f, 0.0f, "%"),
                floatParameter ("mix", juce::translate ("Mix"), 0.0f, 100.0f, 1.0f, 1.0f, 100.0f, "%"));
    return layout;
}

// The base creates the parameters before the pointers are looked up; from then on the audio code
// only loads through them.
PitchShifterProcessor::PitchShifterProcessor()
    : InternalPlugin (info(), createLayout()), semitones (parameter ("semitones")), cents (parameter ("cents")),
      grain (parameter ("grain")), feedback (parameter ("feedback")), mix (parameter ("mix"))
{
}

void PitchShifterProcessor::prepareToPlay (double sampleRate, int)
{
    shifter.prepare (sampleRate);
    prepared = true;
}

void PitchShifterProcessor::releaseResources() { shifter.reset(); }

void PitchShifterProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // A mono block, or one before prepareToPlay, stays dry whatever the mix says.
    if (buffer.getNumChannels() < 2 || !prepared)
        return;

    // A cent is a hundredth of a semitone: 7 semitones with -50 cents ask for a shift of 6.5.
    shifter.setSemitones (semitones->load() + cents->load() * 0.01f);
    shifter.setGrainMs (grain->load());
    // The parameter ends at 90 %, so the feedback passed on is at most 0.9.
    shifter.setFeedback (feedback->load() * 0.01f);
    shifter.setMix (mix->load() * 0.01f);

    const auto n = static_cast<std::size_t> (buffer.getNumSamples());
    shifter.process ({ buffer.getWritePointer (0), n }, { buffer.getWritePointer (1), n });
}

ui::PanelDescription PitchShifterProcessor::describePanel()
{
    ui::Section pitch {
        juce::translate ("Pitch"),
        { ui::knobWithTooltip ("semitones", "Interval in semitones: 12 = one octave, 7 = a fifth"),
          ui::knobWithTooltip ("cents",
                               "Fine tuning. A few cents against the original, mixed in, gives a doubling effect"),
          ui::knobWithTooltip (
              "grain", "Length of the pieces: long = smoother, short = keeps attacks. Single notes come out cleanest") }
    };
    ui::Section output { juce::translate ("Output"),
                         { ui::knobWithTooltip (
                               "feedback", "Feeds the shifted sound back in: each repeat climbs or falls another step"),
                           ui::knob ("mix") } };

    ui::PanelDescription description;
    description.title = info().name;
    // The local section named pitch hides the display function of the same name, hence the
    // namespace in front of the call.
    description.sections = { plugins::pitch (*this), std::move (pitch), std::move (output) };
    return description;
}

} // namespace nq::plugins
