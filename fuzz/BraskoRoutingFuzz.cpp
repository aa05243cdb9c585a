// Brasko's routing: the free routing document a state carries, checked, loaded into the rig and
// compiled into a plan, then played for one block. The input is the routing's JSON text; the rest of
// the state is the rig's own, so every input reaches the routing.
#include "FuzzSupport.h"

#include "nq/ampsim/AmpSimProcessor.h"

namespace
{
struct Rig
{
    Rig()
    {
        processor.setRateAndBufferSizeDetails (48000.0, 64);
        processor.prepareToPlay (48000.0, 64);
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        base = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    }

    nq::ampsim::AmpSimProcessor processor;
    std::unique_ptr<juce::XmlElement> base;
};

Rig& rig()
{
    static auto* made = new Rig();
    return *made;
}
} // namespace

NQ_FUZZ_INITIALISE
{
    nq::fuzz::setUp();
    rig();
    return 0;
}

NQ_FUZZ_TARGET
{
    auto* rig = &::rig();
    if (rig->base == nullptr)
        std::abort();
    auto xml = *rig->base;
    const auto text = nq::fuzz::textOf (data, size);
    xml.setAttribute ("routing", juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (xml, state);
    rig->processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    juce::AudioBuffer<float> buffer (2, 64);
    for (int i = 0; i < 64; ++i)
        buffer.setSample (0, i, 0.1f * (float)(i % 8));
    buffer.copyFrom (1, 0, buffer, 0, 0, 64);
    juce::MidiBuffer midi;
    rig->processor.processBlock (buffer, midi);
    return 0;
}
