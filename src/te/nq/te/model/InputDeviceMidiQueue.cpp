#include "nq/te/model/InputDeviceMidiQueue.h"

namespace nq::te
{
bool InputDeviceMidiQueue::push (const juce::MidiMessage& message, juce::uint32 sourceID) noexcept
{
    auto size = message.getRawDataSize();
    if (size <= 0 || size > 3 || message.isSysEx())
        return false;

    // Producers are the MIDI thread and the message thread: never the audio thread, so the
    // lock between them costs the audio thread nothing.
    const juce::SpinLock::ScopedLockType sl (producerLock);
    auto scope = fifo.write (1);
    if (scope.blockSize1 + scope.blockSize2 == 0)
        return false;
    scope.forEach (
        [&] (int index)
        {
            auto& m = messages[(size_t)index];
            std::memcpy (m.bytes, message.getRawData(), (size_t)size);
            m.size = (juce::uint8)size;
            m.sourceID = sourceID;
        });
    return true;
}
} // namespace nq::te
