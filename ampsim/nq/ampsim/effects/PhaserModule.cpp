/*
 * Sweeps a phaser over the block in place, with its settings refreshed from the parameter table
 * before each block. prepare sets up the processor, hands it the current controls and then clears
 * it, in that order; reset clears the audio state alone and leaves the controls as they are.
 * Percent controls are divided by 100 on the way, while rate and centre pass through in Hz.
 */
#include "nq/ampsim/effects/PhaserModule.h"

namespace nq::ampsim
{
namespace
{
std::vector<plugins::ParameterSpec> phaserParameters()
{
    using P = plugins::ParameterSpec;
    // Read by position through the Parameter enum, so both must keep the same order. The names
    // become part of the parameter ids; renaming one changes its id.
    return { P::number ("rate", juce::translate ("Rate"), { 0.05f, 8.0f, 0.01f, 0.5f }, 0.5f, "Hz"),
             P::number ("depth", juce::translate ("Depth"), { 0.0f, 100.0f, 1.0f }, 70.0f, "%"),
             P::number ("centre", juce::translate ("Center"), { 100.0f, 4000.0f, 1.0f, 0.5f }, 800.0f, "Hz"),
             P::number ("feedback", juce::translate ("Feedback"), { -90.0f, 90.0f, 1.0f }, 30.0f, "%"),
             P::number ("mix", juce::translate ("Mix"), { 0.0f, 100.0f, 1.0f }, 50.0f, "%") };
}
} // namespace

// Index 0 gives the id "phaser", index 1 "phaser2".
PhaserModule::PhaserModule (int index)
    : moduleId (index <= 0 ? juce::String ("phaser") : "phaser" + juce::String (index + 1)),
      // Stereo: the routing may hand it both channels after the cabinet, and it processes both.
      info (ModuleInfo::forCopy ("phaser", index, "Phaser", "All-pass chain with LFO", ModuleInfo::Type::effect, true)),
      parameters (moduleId, phaserParameters())
{
}

void PhaserModule::addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    parameters.addTo (layout);
}
void PhaserModule::attach (juce::AudioProcessorValueTreeState& state) { parameters.attach (state); }

void PhaserModule::prepare (double sampleRate, int maximumBlockSize)
{
    // Two channels are the most a block may bring after this. A block size of 0 or less becomes 1.
    phaser.prepare ({ sampleRate, (juce::uint32)std::max (1, maximumBlockSize), 2 });
    applySettings();
    phaser.reset();
}

void PhaserModule::reset() { phaser.reset(); }

void PhaserModule::applySettings() noexcept
{
    phaser.setRate (parameters.get (rate));
    phaser.setDepth (parameters.get (depth) * 0.01f);
    phaser.setCentreFrequency (parameters.get (centre));
    // ±90 % becomes ±0.9, which keeps the feedback loop below unity gain; the default 30 gives
    // 0.3.
    phaser.setFeedback (feedbackFor (parameters.get (feedback)));
    phaser.setMix (parameters.get (mix) * 0.01f);
}

void PhaserModule::process (juce::dsp::AudioBlock<float> block) noexcept
{
    // Controls are read once per block, so a change within a block waits for the next one.
    applySettings();
    phaser.process (juce::dsp::ProcessContextReplacing<float> (block));
}

plugins::ui::PanelDescription PhaserModule::describe()
{
    plugins::ui::PanelDescription panel;
    panel.title = info.name;
    plugins::ui::Section section;
    section.title = juce::translate ("Phaser");
    // Each id is built from the module's id and the parameter's name, so a second copy's knobs
    // reach its own parameters.
    for (const auto& spec : parameters.getSpecs())
        section.controls.push_back (plugins::ui::knob (parameterId (moduleId, spec.name)));
    panel.sections.push_back (std::move (section));
    return panel;
}
} // namespace nq::ampsim
