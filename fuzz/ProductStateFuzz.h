#pragma once

#include "FuzzSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace nq::fuzz
{
/** A product's whole plug-in state reader: the input goes to setStateInformation as a host hands
    it over, then the state is written back, read again and one short block is played with a note,
    so a state the reader took must also leave a processor that plays. One processor serves every
    input, as one instance in a host gets state after state; it is made before the first input
    (NQ_FUZZ_INITIALISE), so its start counts against no input's time. */
template <typename Processor>
Processor& preparedProduct()
{
    static auto* processor = []
    {
        setUp();
        auto* made = new Processor();
        made->setRateAndBufferSizeDetails (48000.0, 64);
        made->prepareToPlay (48000.0, 64);
        return made;
    }();
    return *processor;
}

template <typename Processor>
int fuzzProductState (const std::uint8_t* data, std::size_t size)
{
    auto* processor = &preparedProduct<Processor>();
    processor->setStateInformation (data, static_cast<int> (size));
    juce::MemoryBlock written;
    processor->getStateInformation (written);
    processor->setStateInformation (written.getData(), static_cast<int> (written.getSize()));

    juce::AudioBuffer<float> buffer (
        juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels()), 64);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 48);
    processor->processBlock (buffer, midi);
    return 0;
}
} // namespace nq::fuzz
