/*
 * Carries a plug-in's notices to the receiver. Calls on the constructing thread go straight
 * through; other threads leave marks in per-parameter slots or in the shared change bits and then
 * raise anyPending. deliverPending() collects the marks, so it has to be called repeatedly for
 * them to arrive.
 */
#include "nq/te/hosting/PluginNotices.h"

namespace nq::te
{
// The constructing thread's id is what later calls are compared with. The slots are counted once
// here and never resized, so other threads can index them without a lock.
PluginNotices::PluginNotices (juce::AudioProcessor& p, Receiver& r)
    : processor (p), receiver (r), messageThread (juce::Thread::getCurrentThreadId()),
      numSlots (p.getParameters().size()), slots (std::make_unique<Slot[]> ((size_t)numSlots))
{
}

PluginNotices::~PluginNotices() = default;

void PluginNotices::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value)
{
    // Runs on the calling thread, ahead of the thread test, so the receiver hears of it even while
    // the notice itself waits.
    receiver.pluginSoundMayChange();
    if (onMessageThread())
    {
        receiver.pluginParameterChanged (index, value);
        return;
    }
    if (auto* slot = slotFor (index))
        slot->moved.store (true, std::memory_order_release);
    else
        changes.fetch_or (stateBit, std::memory_order_release); // a parameter the host does not list
    // Raised after the mark is stored: whoever sees this flag with acquire order also sees the
    // mark.
    anyPending.store (true, std::memory_order_release);
}

void PluginNotices::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    if (onMessageThread())
    {
        receiver.pluginGestureBegan (index);
        return;
    }
    // A gesture on an index without a slot is dropped, unlike a move, which becomes a state
    // change.
    if (auto* slot = slotFor (index))
    {
        slot->begins.fetch_add (1, std::memory_order_acq_rel);
        anyPending.store (true, std::memory_order_release);
    }
}

void PluginNotices::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (onMessageThread())
    {
        receiver.pluginGestureEnded (index);
        return;
    }
    if (auto* slot = slotFor (index))
    {
        slot->ends.fetch_add (1, std::memory_order_acq_rel);
        anyPending.store (true, std::memory_order_release);
    }
}

void PluginNotices::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    receiver.pluginSoundMayChange();
    if (onMessageThread())
    {
        receiver.pluginChanged (details);
        return;
    }
    // Notices pile up by OR: a latency change (1) and a later state change (8) leave 9 and arrive
    // as one call.
    std::uint32_t bits = 0;
    bits |= details.latencyChanged ? latencyBit : 0u;
    bits |= details.parameterInfoChanged ? parameterInfoBit : 0u;
    bits |= details.programChanged ? programBit : 0u;
    bits |= details.nonParameterStateChanged ? stateBit : 0u;
    changes.fetch_or (bits, std::memory_order_release);
    anyPending.store (true, std::memory_order_release);
}

void PluginNotices::deliverPending()
{
    // Lowered before the marks are read. A notice arriving during the loop raises it again, so the
    // next call looks once more.
    if (!anyPending.exchange (false, std::memory_order_acq_rel))
        return;
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < numSlots; ++i)
    {
        auto& slot = slots[(size_t)i];
        // a gesture begins before its moves and ends after them, as the plug-in sent them
        const auto begins = slot.begins.load (std::memory_order_acquire);
        // Only the difference counts, so a wrapped counter does no harm. A count gone from 2 to 5
        // gives a single call.
        if (begins != slot.beginsPassedOn)
        {
            slot.beginsPassedOn = begins;
            receiver.pluginGestureBegan (i);
        }
        // Many moves since the last delivery become one call with the present value. The size test
        // covers a parameter list that has become shorter than the slots.
        if (slot.moved.exchange (false, std::memory_order_acq_rel) && i < parameters.size())
            receiver.pluginParameterChanged (i, parameters[i]->getValue());
        const auto ends = slot.ends.load (std::memory_order_acquire);
        if (ends != slot.endsPassedOn)
        {
            slot.endsPassedOn = ends;
            receiver.pluginGestureEnded (i);
        }
    }
    if (const auto bits = changes.exchange (0, std::memory_order_acq_rel); bits != 0)
        receiver.pluginChanged (ChangeDetails {}
                                    .withLatencyChanged ((bits & latencyBit) != 0)
                                    .withParameterInfoChanged ((bits & parameterInfoBit) != 0)
                                    .withProgramChanged ((bits & programBit) != 0)
                                    .withNonParameterStateChanged ((bits & stateBit) != 0));
}
} // namespace nq::te
