#include "nq/ampsim/effects/ModulationModule.h"

namespace nq::ampsim
{
ModulationModule::ModulationModule (int index)
    : moduleId (index <= 0 ? juce::String ("chorus") : "chorus" + juce::String (index + 1)),
      // Stereo: the routing may hand it both channels after the cabinet, and it processes both.
      info (ModuleInfo::forCopy ("chorus", index, "Chorus", "Chorus or flanger: modulated delay",
                                 ModuleInfo::Type::effect, true))
{
}

ModulationModule::Settings ModulationModule::settingsFor (bool flanger, float feedbackPercent) noexcept
{
    return flanger ? Settings { 2.0f, feedbackPercent * 0.01f } : Settings { 12.0f, 0.0f };
}

void ModulationModule::addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { parameterId (moduleId, "mode"), 1 }, juce::translate ("Mode"),
        juce::StringArray { juce::translate ("Chorus"), juce::translate ("Flanger") }, 0));
    layout.add (floatParameter (moduleId, "rate", juce::translate ("Rate"), { 0.05f, 8.0f, 0.01f, 0.5f }, 0.8f, "Hz"));
    layout.add (floatParameter (moduleId, "depth", juce::translate ("Depth"), { 0.0f, 100.0f, 1.0f }, 40.0f, "%"));
    layout.add (floatParameter (moduleId, "feedback", juce::translate ("Feedback"), { -90.0f, 90.0f, 1.0f }, 0.0f, "%"));
    layout.add (floatParameter (moduleId, "mix", juce::translate ("Mix"), { 0.0f, 100.0f, 1.0f }, 50.0f, "%"));
}

void ModulationModule::attach (juce::AudioProcessorValueTreeState& state)
{
    modeValue = state.getRawParameterValue (parameterId (moduleId, "mode"));
    rateValue = state.getRawParameterValue (parameterId (moduleId, "rate"));
    depthValue = state.getRawParameterValue (parameterId (moduleId, "depth"));
    feedbackValue = state.getRawParameterValue (parameterId (moduleId, "feedback"));
    mixValue = state.getRawParameterValue (parameterId (moduleId, "mix"));
}

void ModulationModule::prepare (double sampleRate, int maximumBlockSize)
{
    chorus.prepare ({ sampleRate, (juce::uint32)std::max (1, maximumBlockSize), 2 });
    applySettings();
    chorus.reset();
}

void ModulationModule::reset()
{
    chorus.reset();
}

void ModulationModule::applySettings() noexcept
{
    chorus.setRate (rateValue != nullptr ? rateValue->load() : 0.8f);
    chorus.setDepth (depthValue != nullptr ? depthValue->load() * 0.01f : 0.4f);
    const auto settings = settingsFor (modeValue != nullptr && modeValue->load() > 0.5f,
                                       feedbackValue != nullptr ? feedbackValue->load() : 0.0f);
    chorus.setCentreDelay (settings.centreDelayMs);
    chorus.setFeedback (settings.feedback);
    chorus.setMix (mixValue != nullptr ? mixValue->load() * 0.01f : 0.5f);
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
    for (const auto* name : { "mode", "rate", "depth", "feedback", "mix" })
        section.controls.push_back (plugins::ui::knob (parameterId (moduleId, name)));
    panel.sections.push_back (std::move (section));
    return panel;
}
} // namespace nq::ampsim
