/*
 * Feeds the first two channels of a host block through one crusher that works in place and does
 * its own dry/wet mix. The parameters are read once per block and set before the audio runs, so a
 * knob moved during a block takes effect in the next one. Nothing is processed until prepareToPlay
 * has given the crusher its sample rate.
 */
#include "nq/plugins/effects/distortion/BitcrusherProcessor.h"

#include "nq/plugins/effects/DisplaySections.h"
#include "nq/plugins/effects/ParameterBuilders.h"

namespace nq::plugins
{

InternalPlugin::Info BitcrusherProcessor::info()
{
    return { "NQ Bitcrusher", "Verzerrung", 0x4E510016, false, false, 1, false };
}

juce::AudioProcessorValueTreeState::ParameterLayout BitcrusherProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Bits move in steps of 0.1, so the crusher also receives fractional depths such as 7.5.
    layout.add (floatParameter ("bits", juce::translate ("Bits"), 1.0f, 24.0f, 0.1f, 0.6f, 8.0f, "bit"),
                floatParameter ("rate", juce::translate ("Sample Rate"), 200.0f, 48000.0f, 1.0f, 0.3f, 48000.0f, "Hz"),
                floatParameter ("mix", juce::translate ("Mix"), 0.0f, 100.0f, 1.0f, 1.0f, 100.0f, "%"));
    return layout;
}

BitcrusherProcessor::BitcrusherProcessor()
    : InternalPlugin (info(), createLayout()), bits (parameter ("bits")), rate (parameter ("rate")),
      mix (parameter ("mix"))
{
}

void BitcrusherProcessor::prepareToPlay (double sampleRate, int)
{
    crusher.prepare (sampleRate);
    prepared = true;
}

// Clears the crusher's state but leaves the prepared flag set, so a later block is still processed
// at the last sample rate.
void BitcrusherProcessor::releaseResources() { crusher.reset(); }

void BitcrusherProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto n = static_cast<std::size_t> (buffer.getNumSamples());
    // An empty block returns before the setters, so it changes nothing in the crusher.
    if (buffer.getNumChannels() < 2 || n == 0 || !prepared)
        return;

    crusher.setBits (bits->load());
    crusher.setRateHz (rate->load());
    // The crusher takes the mix as a fraction: 100 % becomes 1.0.
    crusher.setMix (mix->load() * 0.01f);
    crusher.process ({ buffer.getWritePointer (0), n }, { buffer.getWritePointer (1), n });
}

ui::PanelDescription BitcrusherProcessor::describePanel()
{
    ui::Section main { juce::translate ("Bitcrusher"),
                       { ui::knobWithTooltip (
                             "bits",
                             "Fewer bits: the signal snaps to coarse steps, gritty noise that follows the sound"),
                         ui::knobWithTooltip ("rate", "Lower sample rate: metallic mirror tones, like old samplers"),
                         ui::knob ("mix") } };

    ui::PanelDescription description;
    description.title = info().name;
    description.sections = { plugins::crush (*this), std::move (main) };
    return description;
}

} // namespace nq::plugins
