#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <sys/types.h>

namespace nq::test
{
/** A private JACK server on the dummy backend (by default 4 inputs, 4 outputs; 48 kHz,
    256 frames) that runs in real time without any sound hardware. By default the server runs
    without real-time scheduling, so that it starts on any machine; a benchmark asks for it. JACK clients of this
    process find it through JACK_DEFAULT_SERVER; the server is stopped by its pid when this goes. */
class JackDummyServer
{
public:
    /** `logFile`: where the server's messages go (empty: nowhere), for a measurement that tells
        its kinds of dropout apart. */
    explicit JackDummyServer (int inputs = 4, int outputs = 4, int blockSize = 256, bool realtime = false,
                              int sampleRate = 48000, const juce::File& logFile = {});
    ~JackDummyServer();
    JackDummyServer (const JackDummyServer&) = delete;
    JackDummyServer& operator= (const JackDummyServer&) = delete;

    /** True once the server answers; false when it could not start. */
    bool isRunning() const noexcept { return running; }

    /** The server's name, as JACK clients ask for it. */
    const juce::String& getName() const noexcept { return name; }

    /** Makes the server's system ports the manager's device: JACK type, all channels on.
        Returns why that failed, or an empty string. */
    juce::String openIn (juce::AudioDeviceManager&) const;

private:
    pid_t pid = -1;
    int slot = -1; // the lock of the slot the server is named after; jackd holds it too
    juce::String name;
    int numInputs, numOutputs, frames, rate;
    bool running = false;
};
} // namespace nq::test
