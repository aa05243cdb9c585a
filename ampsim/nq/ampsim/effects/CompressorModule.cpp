/*
 * Compresses the first channel in place and blends the untouched signal back in. The parameter
 * table supplies the control values, which process reads anew for each block, while ratio, knee
 * and release are fixed in prepare. prepare also sizes the two work buffers that process copies
 * into, so it has to run first. The gain reduction leaves the audio thread through an atomic that
 * the panel's meter reads.
 */
#include "nq/ampsim/effects/CompressorModule.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim
{
namespace
{
std::vector<plugins::ParameterSpec> compressorParameters()
{
    using P = plugins::ParameterSpec;
    // The order must match the Parameter enum, whose values index this table.
    return { P::number ("sustain", juce::translate ("Sustain"), { 0.0f, 10.0f, 0.1f }, 5.0f, {}),
             P::number ("attack", juce::translate ("Attack"), { 1.0f, 100.0f, 1.0f, 0.5f }, 10.0f, "ms"),
             P::number ("level", juce::translate ("Level"), { 0.0f, 10.0f, 0.1f }, 5.0f, {}),
             P::number ("blend", juce::translate ("Blend"), { 0.0f, 100.0f, 1.0f }, 100.0f, "%") };
}
} // namespace

// Index 0 gives the id "compressor", index 1 "compressor2"; the id also prefixes the parameters,
// so copies stay apart.
CompressorModule::CompressorModule (int index)
    : moduleId (index <= 0 ? juce::String ("compressor") : "compressor" + juce::String (index + 1)),
      info (ModuleInfo::forCopy ("compressor", index, "Compressor", "Compressor pedal: sustain, attack, level, blend",
                                 ModuleInfo::Type::effect, false)),
      parameters (moduleId, compressorParameters())
{
}

void CompressorModule::addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    parameters.addTo (layout);
}
void CompressorModule::attach (juce::AudioProcessorValueTreeState& state) { parameters.attach (state); }

void CompressorModule::prepare (double sampleRate, int maximumBlockSize)
{
    compressor.prepare (sampleRate);
    compressor.setRatio (4.0f);
    compressor.setKneeDb (6.0f);
    compressor.setReleaseMs (150.0);
    // Sized here so that process need not allocate. The clamp keeps a negative size from turning
    // into a huge unsigned one.
    dry.assign ((size_t)std::max (0, maximumBlockSize), 0.0f);
    side.assign ((size_t)std::max (0, maximumBlockSize), 0.0f);
    compressor.reset();
}

void CompressorModule::reset() { compressor.reset(); }

void CompressorModule::process (juce::dsp::AudioBlock<float> block) noexcept
{
    // Capped at the buffers' length so the copies below cannot overrun; 0 when there is no
    // channel.
    const size_t n = block.getNumChannels() > 0 ? std::min (block.getNumSamples(), dry.size()) : 0;
    float* x = n > 0 ? block.getChannelPointer (0) : nullptr;
    if (n > 0)
    {
        // The compressor overwrites x, so the dry signal has to be saved before it runs.
        std::copy (x, x + n, dry.begin());
        std::copy (x, x + n, side.begin());
    }

    // Sustain 0 to 10 maps to 0 to -40 dB; 5 gives -20 dB.
    const float threshold = parameters.get (sustain) * 0.1f * -4.0f * 10.0f;
    const float trim = (parameters.get (level) * 0.1f - 0.5f) * 12.0f;
    compressor.setThresholdDb (threshold);
    compressor.setAttackMs (parameters.get (attack));
    // Half the threshold's depth comes back as make-up: at sustain 5 that is 10 dB, and level 5
    // adds no trim.
    compressor.setMakeupGainDb (0.5f * -threshold + trim);
    compressor.process (std::span<float> (x, n), std::span<float> (side.data(), n));
    gainReductionDb.store (compressor.getCurrentGainReductionDb(), std::memory_order_relaxed);

    // At blend 100 the dry part drops out; at 50 each signal counts half.
    const float b = parameters.get (blend) * 0.01f;
    for (size_t i = 0; i < n; ++i)
        x[i] = std::fma (b, x[i], (1.0f - b) * dry[i]);
}

plugins::ui::PanelDescription CompressorModule::describe()
{
    plugins::ui::PanelDescription panel;
    panel.title = info.name;
    plugins::ui::Section section;
    section.title = juce::translate ("Compressor");
    for (size_t i = 0; i < parameters.getSpecs().size(); ++i)
        section.controls.push_back (plugins::ui::knob (parameters.idOf (i)));
    // The lambda holds this, so the module has to outlive the panel's use of it.
    section.controls.push_back (plugins::ui::reductionMeter ([this] { return getGainReductionDb(); }));
    panel.sections.push_back (std::move (section));
    return panel;
}
} // namespace nq::ampsim
