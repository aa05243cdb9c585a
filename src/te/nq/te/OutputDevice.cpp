/*
 * Sends MIDI to a system port by two routes that meet in fireMessage: a direct call, or a queue
 * filled by the audio thread and emptied by a timer. Disabled devices send nothing, and the timer
 * runs only from enabling to disabling.
 */
#include "nq/te/OutputDevice.h"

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
    if (isEnabled())
        sendNow (message);
}

void MidiOutputDevice::sendNow (const juce::MidiMessage& message)
{
    if (port != nullptr)
        port->sendMessageNow (message);
}

void MidiOutputDevice::sendFromAudioThread (const juce::uint8* data, int numBytes, double editTime) noexcept
{
    if (numBytes <= 0 || numBytes > 3)
        return;
    // AbstractFifo keeps one slot unused, so 4095 of the 4096 entries can wait at once; the next
    // message is counted as dropped.
    if (fifo.getFreeSpace() == 0)
    {
        dropped.fetch_add (1);
        return;
    }
    fifo.write (1).forEach ([&] (int index)
                            {
                                auto& q = queue[(size_t) index];
                                std::copy (data, data + numBytes, q.data);
                                q.size = numBytes;
                                q.time = editTime; });
}

void MidiOutputDevice::dispatchPendingMessages()
{
    std::lock_guard guard (dispatchLock);
    // Entries leave the queue even when fireMessage discards them, so a disabled device keeps no
    // backlog to send later.
    fifo.read (fifo.getNumReady()).forEach ([&] (int index)
                                            {
                                                auto& q = queue[(size_t) index];
                                                fireMessage (juce::MidiMessage (q.data, q.size, q.time)); });
}

void MidiOutputDevice::openPortIfEnabled()
{
    // The timer starts before the port is looked at, because a device without a system port still
    // needs its queue emptied into its own sendNow.
    if (isEnabled() && !isTimerRunning())
        startTimer (1);
    if (!isEnabled() || port != nullptr || portIdentifier.isEmpty())
        return;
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
        // The timer callback uses the port through sendNow, so the timer has to stop before the
        // port is destroyed.
        stopTimer();
        port.reset();
    }
}
} // namespace nq::te
