/*
 * Applies gain and a high-pass to the first channel, then measures it, hands it to the tuner and,
 * last of all, mutes. That order matters: meter and tuner see the signal after gain and filter but
 * before the mute. The audio thread publishes the peak through an atomic, from which the panel's
 * meter reads it. prepare has to run before process, as it gives filter and tuner their sample
 * rate.
 */
#include "nq/ampsim/io/InputModule.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim
{
namespace
{
std::vector<plugins::ParameterSpec> inputParameters()
{
    using P = plugins::ParameterSpec;
    // The order must match the Parameter enum, and the names must match the ids used in describe.
    return { P::number ("gain", juce::translate ("Input"), { -24.0f, 24.0f, 0.1f }, 0.0f, "dB"),
             P::toggle ("mute", juce::translate ("Mute (tuning)"), false) };
}
} // namespace

// There is no index here, unlike in the effects: the id is fixed, so one rig has room for a single
// input.
InputModule::InputModule() : parameters ("input", inputParameters())
{
    info.id = "input";
    info.name = juce::translate ("Input");
    info.description = juce::translate ("Input level, tuner and mute for tuning");
    info.type = ModuleInfo::Type::input;
}

void InputModule::addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    parameters.addTo (layout);
}
void InputModule::attach (juce::AudioProcessorValueTreeState& state) { parameters.attach (state); }

void InputModule::prepare (double sampleRate, int)
{
    // The rate goes in before setCutoff, which is given only the frequency.
    highPass.sampleRate = sampleRate;
    highPass.mode = dsp::filters::OnePole::highPass;
    highPass.s = 0.0f;
    highPass.setCutoff (25.0);
    tuner.prepare (sampleRate);
    levelDb.store (-100.0f, std::memory_order_relaxed);
}

void InputModule::reset()
{
    highPass.reset();
    levelDb.store (-100.0f, std::memory_order_relaxed);
}

void InputModule::process (juce::dsp::AudioBlock<float> block) noexcept
{
    const auto n = block.getNumChannels() > 0 ? block.getNumSamples() : 0;
    if (n == 0)
    {
        // Without samples the meter falls to silence instead of holding the last peak; filter and
        // tuner are left alone.
        levelDb.store (-100.0f, std::memory_order_relaxed);
        return;
    }

    // Read once per block, so the gain is constant within it: 6 dB is a factor of about 2.
    const float level = dsp::decibelsToGain (parameters.get (gain));
    float* x = block.getChannelPointer (0);
    float peak = 0.0f;
    // A local filter: the stores to x could otherwise alias its state, which would then go
    // through memory on every sample.
    auto filter = highPass;
    for (size_t i = 0; i < n; ++i)
    {
        x[i] = filter.processSample (level * x[i]);
        peak = std::max (peak, std::abs (x[i]));
    }
    // Written back so that the next block continues from this state; otherwise each block would
    // start from an old one and could click.
    highPass = filter;
    levelDb.store (dsp::gainToDecibels (peak), std::memory_order_relaxed);
    // Must come before the mute, which would hand the tuner silence.
    tuner.push (x, static_cast<int> (n));

    // Level and tuner keep following the guitar while the rig is muted for tuning.
    if (parameters.isOn (mute))
        block.clear();
}

plugins::ui::PanelDescription InputModule::describe()
{
    plugins::ui::PanelDescription panel;
    panel.title = info.name;
    plugins::ui::Section section;
    section.title = juce::translate ("Input");
    // Spelled out as table prefix plus parameter name, so a rename there has to be repeated here.
    section.controls.push_back (plugins::ui::knob ("input.gain"));
    plugins::ui::Control meter;
    meter.kind = plugins::ui::Control::meter;
    meter.text = juce::translate ("Level");
    // Polled later through this, so the module must outlive the panel's use of it.
    meter.meterValue = [this] { return getLevelDb(); };
    section.controls.push_back (std::move (meter));
    section.controls.push_back (plugins::ui::knob ("input.mute"));
    panel.sections.push_back (std::move (section));
    return panel;
}
} // namespace nq::ampsim
