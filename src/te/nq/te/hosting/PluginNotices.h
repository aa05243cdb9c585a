#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace nq::te
{
/** What a hosted instance tells its host (a parameter moved, a gesture began or ended, its
    program, state or latency changed), handed to the message thread.

    A plug-in may call these from any thread, the audio thread among them. On the thread that
    made this object (the message thread) a notice is passed on at once, in order. On any other
    thread it only sets flags (atomics in storage made beforehand: no lock, no allocation) that
    deliverPending() passes on later on the message thread; the value passed on then is the
    parameter's own value at that time. */
class PluginNotices : public juce::AudioProcessorListener
{
public:
    /** Receives the notices on the message thread. */
    struct Receiver
    {
        virtual ~Receiver() = default;
        virtual void pluginParameterChanged (int index, float value) = 0;
        virtual void pluginGestureBegan (int index) = 0;
        virtual void pluginGestureEnded (int index) = 0;
        virtual void pluginChanged (const ChangeDetails&) = 0;
        /** Any thread, at once, before any of the above: a parameter, the program or the state
            changed. Takes no lock and allocates nothing. */
        virtual void pluginSoundMayChange() noexcept {}
    };

    /** Message thread. Listens to nothing by itself: the owner adds it to the processor. */
    PluginNotices (juce::AudioProcessor&, Receiver&);
    ~PluginNotices() override;

    /** Message thread: passes on what other threads noted since the last call. */
    void deliverPending();

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;

private:
    struct Slot
    {
        std::atomic<bool> moved { false };
        std::atomic<std::uint32_t> begins { 0 }, ends { 0 }; // counted, so none is lost between deliveries
        std::uint32_t beginsPassedOn = 0, endsPassedOn = 0; // message thread
    };

    enum ChangeBits : std::uint32_t
    {
        latencyBit = 1,
        parameterInfoBit = 2,
        programBit = 4,
        stateBit = 8
    };

    juce::AudioProcessor& processor;
    Receiver& receiver;
    const juce::Thread::ThreadID messageThread;
    const int numSlots;
    std::unique_ptr<Slot[]> slots;
    std::atomic<std::uint32_t> changes { 0 };
    std::atomic<bool> anyPending { false }; // lets deliverPending return at once when nothing came

    bool onMessageThread() const noexcept { return juce::Thread::getCurrentThreadId() == messageThread; }
    Slot* slotFor (int index) noexcept { return index >= 0 && index < numSlots ? &slots[(size_t)index] : nullptr; }
};
} // namespace nq::te
