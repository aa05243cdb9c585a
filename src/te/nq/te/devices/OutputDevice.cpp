/*
 * Queues short MIDI messages on the audio thread and sends them from a timer once they are due.
 * Each gets a due time on clockMs(); dispatchUpTo() drains the queue in order through
 * fireMessage(), which checks the enabled flag and holds portLock while sending. Opening the
 * device starts the timer, and closing stops it before the port is reset.
 */
#include "nq/te/devices/OutputDevice.h"

#include <algorithm>
#include <limits>

namespace nq::te
{
WaveOutputDevice::WaveOutputDevice (DeviceManager& o, juce::String id, juce::String n, std::vector<int> ch)
    : OutputDevice (o, std::move (id), std::move (n)), channels (std::move (ch))
{
}

MidiOutputDevice::MidiOutputDevice (DeviceManager& o, const juce::MidiDeviceInfo& info)
    : OutputDevice (o, "midiout:" + info.identifier, info.name), portIdentifier (info.identifier)
{
}

MidiOutputDevice::MidiOutputDevice (DeviceManager& o, juce::String id, juce::String n)
    : OutputDevice (o, std::move (id), std::move (n))
{
}

MidiOutputDevice::~MidiOutputDevice() { stopTimer(); }

void MidiOutputDevice::fireMessage (const juce::MidiMessage& message)
{
    if (!isEnabled())
        return;
    std::lock_guard guard (portLock);
    sendNow (message);
}

// Called with portLock held, which is not recursive: an override must not call fireMessage() or
// open or close the port.
void MidiOutputDevice::sendNow (const juce::MidiMessage& message)
{
    if (port != nullptr)
        port->sendMessageNow (message);
}

void MidiOutputDevice::sendFromAudioThread (const juce::uint8* data, int numBytes, double editTime,
                                            double delaySeconds) noexcept
{
    if (numBytes <= 0 || numBytes > 3)
        return;
    // The fifo keeps one slot empty, so 4095 of the 4096 can wait at once.
    if (fifo.getFreeSpace() == 0)
    {
        dropped.fetch_add (1);
        return;
    }
    fifo.write (1).forEach (
        [&] (int index)
        {
            auto& q = queue[(size_t)index];
            std::copy (data, data + numBytes, q.data);
            q.size = numBytes;
            q.time = editTime;
            // At clock 5000, a delay of 0.004 s is due at 5004; a negative delay counts as 0.
            q.dueMs = clockMs() + std::max (0.0, delaySeconds) * 1000.0;
        });
}

void MidiOutputDevice::dispatchDueMessages (double nowMs) { dispatchUpTo (nowMs); }

// No due time exceeds infinity, so the loop never stops early.
void MidiOutputDevice::dispatchPendingMessages() { dispatchUpTo (std::numeric_limits<double>::infinity()); }

void MidiOutputDevice::dispatchUpTo (double nowMs)
{
    std::lock_guard guard (dispatchLock);
    // the queue is in time order: stop at the first message not yet due
    int numDue = 0;
    const auto numReady = fifo.getNumReady();
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToRead (numReady, start1, size1, start2, size2);
    for (int i = 0; i < size1 + size2; ++i)
    {
        // The ready range may wrap: with start1 4094, size1 2 and start2 0, i = 2 reads slot 0.
        const auto& q = queue[(size_t)(i < size1 ? start1 + i : start2 + i - size1)];
        if (q.dueMs > nowMs)
            break;
        fireMessage (juce::MidiMessage (q.data, q.size, q.time));
        ++numDue;
    }
    // Frees only what was handled: with due times 10, 12 and 20 at time 15, two slots go and the
    // third waits. Messages reached while the device is disabled are used up unsent.
    fifo.finishedRead (numDue);
}

void MidiOutputDevice::closePort()
{
    stopTimer(); // waits for a dispatch in progress
    // Still needed with the timer stopped, since fireMessage() can be called directly from another
    // thread.
    std::lock_guard guard (portLock);
    port.reset();
}

void MidiOutputDevice::openPortIfEnabled()
{
    // Comes before the identifier check, so a device without a system port still has its queue
    // sent.
    if (isEnabled() && !isTimerRunning())
        startTimer (1);
    if (!isEnabled() || port != nullptr || portIdentifier.isEmpty())
        return;
    std::lock_guard guard (portLock);
    port = juce::MidiOutput::openDevice (portIdentifier);
    if (port == nullptr)
        juce::Logger::writeToLog (juce::String::fromUTF8 ("MIDI-Ausgang nicht geöffnet: ") + getName());
}

void MidiOutputDevice::enabledChanged()
{
    if (isEnabled())
    {
        openPortIfEnabled();
    }
    else
    {
        closePort();
    }
}
} // namespace nq::te
