#include "nq/plugins/PassThroughPlugin.h"

namespace nq::plugins
{

PassThroughPlugin::PassThroughPlugin (Info info)
    : InternalPlugin (std::move (info), {})
{
}

void PassThroughPlugin::prepareToPlay (double, int) {}

void PassThroughPlugin::releaseResources() {}

void PassThroughPlugin::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Channels that carry no input of the main bus (instrument outputs, side-chain, extra outputs) are cleared.
    const auto passed = getInfo().isInstrument ? 0 : juce::jmin (2, getMainBusNumInputChannels());

    for (int channel = passed; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

} // namespace nq::plugins
