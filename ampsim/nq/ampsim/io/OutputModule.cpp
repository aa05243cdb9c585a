/*
 * Applies the output gain to every channel, limits the first two as a stereo pair and meters what
 * comes out. process publishes the gain reduction and the peak through atomics, which the panel's
 * two meters poll. prepare configures the limiter and then calls reset, so limiter and meters
 * start from a cleared state.
 */
#include "nq/ampsim/io/OutputModule.h"

#include "nq/dsp/core/Decibels.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace nq::ampsim
{
namespace
{
std::vector<plugins::ParameterSpec> outputParameters()
{
    using P = plugins::ParameterSpec;
    // The order must match the Parameter enum, and the names are repeated as ids in describe.
    return { P::number ("gain", juce::translate ("Output"), { -36.0f, 12.0f, 0.1f }, -3.0f, "dB"),
             P::toggle ("limiter", juce::translate ("Limiter"), true) };
}
} // namespace

OutputModule::OutputModule() : parameters ("output", outputParameters())
{
    info.id = "output";
    info.name = juce::translate ("Output");
    info.description = juce::translate ("Output level and limiter");
    info.type = ModuleInfo::Type::output;
}

void OutputModule::addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    parameters.addTo (layout);
}
void OutputModule::attach (juce::AudioProcessorValueTreeState& state) { parameters.attach (state); }

void OutputModule::prepare (double sampleRate, int)
{
    limiter.prepare (sampleRate, 2.0);
    limiter.setCeilingDb (-0.3f);
    limiter.setReleaseMs (80.0);
    reset();
}

void OutputModule::reset()
{
    limiter.reset();
    levelDb.store (-100.0f, std::memory_order_relaxed);
    reductionDb.store (0.0f, std::memory_order_relaxed);
}

void OutputModule::process (juce::dsp::AudioBlock<float> block) noexcept
{
    const auto n = block.getNumSamples();
    // The limiter does not run on an empty block, so the level falls to -100 dB while the
    // reduction keeps its last value.
    if (block.getNumChannels() == 0 || n == 0)
    {
        levelDb.store (-100.0f, std::memory_order_relaxed);
        return;
    }

    // The gain comes before the limiter, so turning it up drives the limiter harder and does not
    // lift the ceiling. The default -3 dB is a factor of about 0.71.
    block.multiplyBy (dsp::decibelsToGain (parameters.get (gain)));
    jassert (block.getNumChannels() >= 2);
    // A lone channel goes in as both sides of the pair; the limiter then writes the same value twice.
    float* left = block.getChannelPointer (0);
    // One channel gives index 0, two or more give index 1. Channels beyond the second get the gain
    // but neither limiting nor metering.
    float* right = block.getChannelPointer (std::min<size_t> (1, block.getNumChannels() - 1));

    const bool limiting = parameters.isOn (limiterOn);
    // Switching off raises the ceiling to 60 dB, a factor of 1000, rather than skipping the
    // limiter. The signal keeps its path and the limiter's state stays current for when it is
    // switched on again. On, the ceiling of -0.3 dB is about 0.966.
    limiter.setCeilingDb (limiting ? -0.3f : 60.0f);
    limiter.process (std::span<float> (left, n), std::span<float> (right, n));
    reductionDb.store (limiter.getCurrentGainReductionDb(), std::memory_order_relaxed);

    float peak = 0.0f;
    // Measured after the limiter, so the meter shows what leaves the module, the louder of both
    // sides.
    for (size_t i = 0; i < n; ++i)
        peak = std::max ({ peak, std::abs (left[i]), std::abs (right[i]) });
    levelDb.store (dsp::gainToDecibels (peak), std::memory_order_relaxed);
}

plugins::ui::PanelDescription OutputModule::describe()
{
    plugins::ui::PanelDescription panel;
    panel.title = info.name;
    plugins::ui::Section section;
    section.title = juce::translate ("Output");
    section.controls.push_back (plugins::ui::knob ("output.gain"));
    section.controls.push_back (plugins::ui::knob ("output.limiter"));
    // Both meter lambdas hold this, so the module has to outlive the panel's use of them.
    section.controls.push_back (plugins::ui::reductionMeter ([this] { return getGainReductionDb(); }));
    plugins::ui::Control meter;
    meter.kind = plugins::ui::Control::meter;
    meter.text = juce::translate ("Level");
    meter.meterValue = [this] { return getLevelDb(); };
    section.controls.push_back (std::move (meter));
    panel.sections.push_back (std::move (section));
    return panel;
}
} // namespace nq::ampsim
