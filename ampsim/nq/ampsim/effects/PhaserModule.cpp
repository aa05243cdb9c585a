#include "nq/ampsim/effects/PhaserModule.h"

namespace nq::ampsim
{
PhaserModule::PhaserModule (int index)
    : moduleId (index <= 0 ? juce::String ("phaser") : "phaser" + juce::String (index + 1)),
      // Stereo: the routing may hand it both channels after the cabinet, and it processes both.
      info (ModuleInfo::forCopy ("phaser", index, "Phaser", "All-pass chain with LFO", ModuleInfo::Type::effect, true))
{
}

void PhaserModule::addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    layout.add (floatParameter (moduleId, "rate", juce::translate ("Rate"), { 0.05f, 8.0f, 0.01f, 0.5f }, 0.5f, "Hz"));
    layout.add (floatParameter (moduleId, "depth", juce::translate ("Depth"), { 0.0f, 100.0f, 1.0f }, 70.0f, "%"));
    layout.add (floatParameter (moduleId, "centre", juce::translate ("Center"), { 100.0f, 4000.0f, 1.0f, 0.5f }, 800.0f,
                                "Hz"));
    layout.add (floatParameter (moduleId, "feedback", juce::translate ("Feedback"), { -90.0f, 90.0f, 1.0f }, 30.0f, "%"));
    layout.add (floatParameter (moduleId, "mix", juce::translate ("Mix"), { 0.0f, 100.0f, 1.0f }, 50.0f, "%"));
}

void PhaserModule::attach (juce::AudioProcessorValueTreeState& state)
{
    rateValue = state.getRawParameterValue (parameterId (moduleId, "rate"));
    depthValue = state.getRawParameterValue (parameterId (moduleId, "depth"));
    centreValue = state.getRawParameterValue (parameterId (moduleId, "centre"));
    feedbackValue = state.getRawParameterValue (parameterId (moduleId, "feedback"));
    mixValue = state.getRawParameterValue (parameterId (moduleId, "mix"));
}

void PhaserModule::prepare (double sampleRate, int maximumBlockSize)
{
    phaser.prepare ({ sampleRate, (juce::uint32)std::max (1, maximumBlockSize), 2 });
    applySettings();
    phaser.reset();
}

void PhaserModule::reset()
{
    phaser.reset();
}

void PhaserModule::applySettings() noexcept
{
    phaser.setRate (rateValue != nullptr ? rateValue->load() : 0.5f);
    phaser.setDepth (depthValue != nullptr ? depthValue->load() * 0.01f : 0.7f);
    phaser.setCentreFrequency (centreValue != nullptr ? centreValue->load() : 800.0f);
    phaser.setFeedback (feedbackFor (feedbackValue != nullptr ? feedbackValue->load() : 30.0f));
    phaser.setMix (mixValue != nullptr ? mixValue->load() * 0.01f : 0.5f);
}

void PhaserModule::process (juce::dsp::AudioBlock<float> block) noexcept
{
    applySettings();
    phaser.process (juce::dsp::ProcessContextReplacing<float> (block));
}

plugins::ui::PanelDescription PhaserModule::describe()
{
    plugins::ui::PanelDescription panel;
    panel.title = info.name;
    plugins::ui::Section section;
    section.title = juce::translate ("Phaser");
    for (const auto* name : { "rate", "depth", "centre", "feedback", "mix" })
        section.controls.push_back (plugins::ui::knob (parameterId (moduleId, name)));
    panel.sections.push_back (std::move (section));
    return panel;
}
} // namespace nq::ampsim
