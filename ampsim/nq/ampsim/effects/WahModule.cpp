#include "nq/ampsim/effects/WahModule.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim
{
WahModule::WahModule (int index)
    : moduleId (index <= 0 ? juce::String ("wah") : "wah" + juce::String (index + 1)),
      info (ModuleInfo::forCopy ("wah", index, "Wah", "Resonant band-pass with pedal or envelope (auto-wah)",
                                 ModuleInfo::Type::effect, false))
{
}

double WahModule::centreFor (double sweep) noexcept
{
    return 400.0 * std::pow (5.5, sweep);
}

void WahModule::addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    layout.add (floatParameter (moduleId, "pedal", juce::translate ("Pedal"), { 0.0f, 1.0f, 0.01f }, 0.5f, {}));
    layout.add (floatParameter (moduleId, "resonance", juce::translate ("Resonance"), { 0.0f, 10.0f, 0.1f }, 6.0f, {}));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { parameterId (moduleId, "auto"), 1 },
                                                            juce::translate ("Auto-wah"), false));
    layout.add (floatParameter (moduleId, "sensitivity", juce::translate ("Sensitivity"), { 0.0f, 10.0f, 0.1f }, 5.0f,
                                {}));
}

void WahModule::attach (juce::AudioProcessorValueTreeState& state)
{
    pedalValue = state.getRawParameterValue (parameterId (moduleId, "pedal"));
    resonanceValue = state.getRawParameterValue (parameterId (moduleId, "resonance"));
    autoValue = state.getRawParameterValue (parameterId (moduleId, "auto"));
    sensitivityValue = state.getRawParameterValue (parameterId (moduleId, "sensitivity"));
}

void WahModule::prepare (double sampleRate, int)
{
    filter.prepare (sampleRate);
    filter.setMode (dsp::filters::StateVariableFilter::Mode::bandPass);
    follower.prepare (sampleRate);
    follower.setAttackMs (5.0);
    follower.setReleaseMs (120.0);
    filter.reset();
    follower.reset();
}

void WahModule::reset()
{
    filter.reset();
    follower.reset();
}

void WahModule::process (juce::dsp::AudioBlock<float> block) noexcept
{
    const size_t n = block.getNumChannels() > 0 ? block.getNumSamples() : 0;
    float* x = n > 0 ? block.getChannelPointer (0) : nullptr;

    const bool autoWah = autoValue != nullptr && autoValue->load() > 0.5f;
    const float gain = (sensitivityValue != nullptr ? sensitivityValue->load() : 5.0f) * 0.1f * 20.0f + 1.0f;
    double sweep = pedalValue != nullptr ? pedalValue->load() : 0.5f;
    if (autoWah)
    {
        for (size_t i = 0; i < n; ++i)
            follower.processSample (std::abs (x[i]) * gain);
        sweep = n > 0 ? std::clamp ((double)follower.getCurrentValue(), 0.0, 1.0) : 0.0;
    }

    const double centre = centreFor (sweep);
    const float resonance = (resonanceValue != nullptr ? resonanceValue->load() : 5.0f) * 0.1f * 0.45f + 0.5f;
    filter.setCutoff (centre, resonance);
    centreHz.store (centre, std::memory_order_relaxed);
    for (size_t i = 0; i < n; ++i)
        x[i] = 2.0f * filter.processSample (x[i]);
}

plugins::ui::PanelDescription WahModule::describe()
{
    plugins::ui::PanelDescription panel;
    panel.title = info.name;
    plugins::ui::Section section;
    section.title = juce::translate ("Wah");
    for (const auto* name : { "pedal", "resonance", "auto", "sensitivity" })
        section.controls.push_back (plugins::ui::knob (parameterId (moduleId, name)));
    panel.sections.push_back (std::move (section));
    return panel;
}
} // namespace nq::ampsim
