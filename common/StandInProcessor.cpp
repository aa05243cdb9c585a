/*
 * Provides a minimal stereo plug-in that passes audio through as an effect or outputs silence as
 * an instrument. The kind given at construction decides the buses, the accepted layouts and what
 * happens to the buffer, while the state tree is only stored and restored.
 */
#include "nq/products/StandInProcessor.h"

namespace nq::products
{
StandInProcessor::BusesProperties StandInProcessor::busesFor(Kind kind)
{
    auto buses = BusesProperties();
    if (kind == Kind::effect)
        buses = buses.withInput("Input", juce::AudioChannelSet::stereo(), true);
    return buses.withOutput("Output", juce::AudioChannelSet::stereo(), true);
}

StandInProcessor::StandInProcessor(juce::String productName, Kind k)
    : juce::AudioProcessor(busesFor(k)), name(std::move(productName)), kind(k)
{
}

bool StandInProcessor::isBusesLayoutSupported(const BusesLayout& layout) const
{
    if (layout.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;
    // An instrument is refused as soon as the layout has an input bus, even a disabled one.
    if (kind == Kind::instrument)
        return layout.inputBuses.isEmpty();
    return layout.getMainInputChannelSet() == juce::AudioChannelSet::stereo();
}

void StandInProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    midi.clear();
    if (kind == Kind::instrument)
        buffer.clear();
    // An effect's input buffer already is its output.
}

juce::AudioProcessorEditor* StandInProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor(*this);
}

void StandInProcessor::getStateInformation(juce::MemoryBlock& dest)
{
    if (auto xml = state.createXml())
        copyXmlToBinary(*xml, dest);
}

void StandInProcessor::setStateInformation(const void* data, int size)
{
    // Data that does not parse, or whose root tag differs from the current state's type, leaves
    // the state as it was.
    if (auto xml = getXmlFromBinary(data, size); xml != nullptr && xml->hasTagName(state.getType()))
        state = juce::ValueTree::fromXml(*xml);
}
} // namespace nq::products
