#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace nq::te
{
/** Live MIDI on its way to the audio thread: messages of up to three bytes, in the order
    they were pushed. Any number of threads push (they share a spin lock among themselves);
    only the audio thread pops, and it never waits or allocates. A full queue drops the
    newest message. System-exclusive messages are not played live and are dropped. */
class InputDeviceMidiQueue : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<InputDeviceMidiQueue>;

    struct Message
    {
        juce::uint8 bytes[3] {};
        juce::uint8 size = 0;
        juce::uint32 sourceID = 0;

        juce::MidiMessage toMidiMessage() const noexcept { return juce::MidiMessage (bytes, size, 0.0); }
    };

    /** Any thread but the audio thread. Returns false when the message was dropped. */
    bool push (const juce::MidiMessage& message, juce::uint32 sourceID) noexcept;

    /** Audio thread: calls f (Message) for every waiting message, oldest first. */
    template <typename Function>
    void popAll (Function&& f) noexcept
    {
        auto scope = fifo.read (fifo.getNumReady());
        scope.forEach ([&] (int index) { f (messages[(size_t)index]); });
    }

    /** Drops whatever is waiting (only from the thread that pops). */
    void clear() noexcept { fifo.reset(); }

private:
    static constexpr int capacity = 1024;
    juce::AbstractFifo fifo { capacity };
    std::array<Message, capacity> messages {};
    juce::SpinLock producerLock;
};
} // namespace nq::te
