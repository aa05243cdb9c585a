/*
 * Runs one modulated delay as either a chorus or a flanger, replacing the block's samples in
 * place. applySettings is the one place where control values reach the processor: prepare calls it
 * before the first block and process at the start of each one, so a control change takes effect at
 * the next block. The mode picks the delay and feedback through settingsFor; rate, depth and mix
 * apply to both modes alike.
 */
#include "nq/ampsim/effects/ModulationModule.h"

namespace nq::ampsim
{
namespace
{
std::vector<plugins::ParameterSpec> modulationParameters()
{
    using P = plugins::ParameterSpec;
    // The order must match the Parameter enum. Chorus is choice 0, so the mode can be read as a
    // switch that is on for Flanger.
    return { P::choice ("mode", juce::translate ("Mode"), { juce::translate ("Chorus"), juce::translate ("Flanger") },
                        0),
             P::number ("rate", juce::translate ("Rate"), { 0.05f, 8.0f, 0.01f, 0.5f }, 0.8f, "Hz"),
             P::number ("depth", juce::translate ("Depth"), { 0.0f, 100.0f, 1.0f }, 40.0f, "%"),
             P::number ("feedback", juce::translate ("Feedback"), { -90.0f, 90.0f, 1.0f }, 0.0f, "%"),
             P::number ("mix", juce::translate ("Mix"), { 0.0f, 100.0f, 1.0f }, 50.0f, "%") };
}
} // namespace

// Index 0 gives the id "chorus" and index 1 "chorus2", in flanger mode too, since the id does not
// depend on the mode.
ModulationModule::ModulationModule (int index)
    : moduleId (index <= 0 ? juce::String ("chorus") : "chorus" + juce::String (index + 1)),
      // Stereo: the routing may hand it both channels after the cabinet, and it processes both.
      info (ModuleInfo::forCopy ("chorus", index, "Chorus", "Chorus or flanger: modulated delay",
                                 ModuleInfo::Type::effect, true)),
      parameters (moduleId, modulationParameters())
{
}

ModulationModule::Settings ModulationModule::settingsFor (bool flanger, float feedbackPercent) noexcept
{
    // Chorus ignores the feedback control: -50 % gives 2 ms and -0.5 as flanger, but 12 ms and 0
    // as chorus. The control's range of ±90 % keeps the loop gain below 1, so repeats die away.
    return flanger ? Settings { 2.0f, feedbackPercent * 0.01f } : Settings { 12.0f, 0.0f };
}

void ModulationModule::addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    parameters.addTo (layout);
}
void ModulationModule::attach (juce::AudioProcessorValueTreeState& state) { parameters.attach (state); }

void ModulationModule::prepare (double sampleRate, int maximumBlockSize)
{
    // Prepared for two channels, so a block must not bring more. The block size is raised to at
    // least 1.
    chorus.prepare ({ sampleRate, (juce::uint32)std::max (1, maximumBlockSize), 2 });
    applySettings();
    // Comes after applySettings, so the reset already sees the current control values.
    chorus.reset();
}

void ModulationModule::reset() { chorus.reset(); }

void ModulationModule::applySettings() noexcept
{
    chorus.setRate (parameters.get (rate));
    chorus.setDepth (parameters.get (depth) * 0.01f);
    const auto settings = settingsFor (parameters.isOn (mode), parameters.get (feedback));
    chorus.setCentreDelay (settings.centreDelayMs);
    chorus.setFeedback (settings.feedback);
    chorus.setMix (parameters.get (mix) * 0.01f);
}

void ModulationModule::process (juce::dsp::AudioBlock<float> block) noexcept
{
    applySettings();
    chorus.process (juce::dsp::ProcessContextReplacing<float> (block));
}

plugins::ui::PanelDescription ModulationModule::describe()
{
    plugins::ui::PanelDescription panel;
    panel.title = info.name;
    plugins::ui::Section section;
    section.title = juce::translate ("Chorus / Flanger");
    // Knobs follow the table's order, so a new parameter shows up here by itself, the mode
    // included.
    for (size_t i = 0; i < parameters.getSpecs().size(); ++i)
        section.controls.push_back (plugins::ui::knob (parameters.idOf (i)));
    panel.sections.push_back (std::move (section));
    return panel;
}
} // namespace nq::ampsim
