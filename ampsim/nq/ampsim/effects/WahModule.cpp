/*
 * Filters the first channel with a band-pass whose centre comes from a sweep position between 0
 * and 1. process first settles the sweep, from the pedal or from the envelope follower, then sets
 * the filter once and runs the block through it. Filter and follower carry their state from block
 * to block; prepare and reset clear both. The centre is also stored in an atomic for readers
 * outside the audio thread.
 */
#include "nq/ampsim/effects/WahModule.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim
{
namespace
{
std::vector<plugins::ParameterSpec> wahParameters()
{
    using P = plugins::ParameterSpec;
    // The order must match the Parameter enum, which indexes this table.
    return { P::number ("pedal", juce::translate ("Pedal"), { 0.0f, 1.0f, 0.01f }, 0.5f, {}),
             P::number ("resonance", juce::translate ("Resonance"), { 0.0f, 10.0f, 0.1f }, 6.0f, {}),
             P::toggle ("auto", juce::translate ("Auto-wah"), false),
             P::number ("sensitivity", juce::translate ("Sensitivity"), { 0.0f, 10.0f, 0.1f }, 5.0f, {}) };
}
} // namespace

WahModule::WahModule (int index)
    : moduleId (index <= 0 ? juce::String ("wah") : "wah" + juce::String (index + 1)),
      info (ModuleInfo::forCopy ("wah", index, "Wah", "Resonant band-pass with pedal or envelope (auto-wah)",
                                 ModuleInfo::Type::effect, false)),
      parameters (moduleId, wahParameters())
{
}

// Exponential, so equal pedal steps give equal frequency ratios: 0 gives 400 Hz, 0.5 about 938 Hz
// and 1 gives 2200 Hz.
double WahModule::centreFor (double sweep) noexcept { return 400.0 * std::pow (5.5, sweep); }

void WahModule::addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    parameters.addTo (layout);
}
void WahModule::attach (juce::AudioProcessorValueTreeState& state) { parameters.attach (state); }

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

    const bool autoOn = parameters.isOn (autoWah);
    // Sensitivity 0, 5 and 10 give gains of 1, 11 and 21. This gain drives the follower alone, not
    // the audio.
    const float gain = parameters.get (sensitivity) * 0.1f * 20.0f + 1.0f;
    double sweep = parameters.get (pedal);
    if (autoOn)
    {
        // The follower must hear the whole block before the filter overwrites x. It is fed only in
        // auto mode, so switching auto on resumes from its last state.
        for (size_t i = 0; i < n; ++i)
            follower.processSample (std::abs (x[i]) * gain);
        // The envelope at the block's end counts, capped at 1: a steady 0.05 at sensitivity 5
        // becomes 0.55, about 1020 Hz. An empty block gives 400 Hz.
        sweep = n > 0 ? std::clamp ((double)follower.getCurrentValue(), 0.0, 1.0) : 0.0;
    }

    const double centre = centreFor (sweep);
    // Resonance 0 to 10 maps to 0.5 to 0.95; the default 6 gives 0.77.
    const float q = parameters.get (resonance) * 0.1f * 0.45f + 0.5f;
    filter.setCutoff (centre, q);
    centreHz.store (centre, std::memory_order_relaxed);
    // The doubled filter output replaces the sample, with no dry signal mixed in.
    for (size_t i = 0; i < n; ++i)
        x[i] = 2.0f * filter.processSample (x[i]);
}

plugins::ui::PanelDescription WahModule::describe()
{
    plugins::ui::PanelDescription panel;
    panel.title = info.name;
    plugins::ui::Section section;
    section.title = juce::translate ("Wah");
    for (size_t i = 0; i < parameters.getSpecs().size(); ++i)
        section.controls.push_back (plugins::ui::knob (parameters.idOf (i)));
    panel.sections.push_back (std::move (section));
    return panel;
}
} // namespace nq::ampsim
