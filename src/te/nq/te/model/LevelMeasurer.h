#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace nq::te
{
/** A level in dB with the time (milliseconds counter) it was read. */
struct DbTimePair
{
    juce::uint32 time = 0;
    float dB = -100.0f;
};

/** Peak levels of a signal for any number of readers. Each reader registers a Client;
    the audio thread raises every client's peak per channel, and a reader takes its
    own peak and clears it, so two readers never steal each other's peaks.
    The audio thread takes no lock; adding and removing clients is for the message thread. */
class LevelMeasurer
{
public:
    static constexpr int maxChannels = 8;
    static constexpr int maxClients = 32;

    LevelMeasurer() = default;
    ~LevelMeasurer();

    class Client
    {
    public:
        Client() = default;
        /** The highest level of the channel since the last call, floored at -100 dB. */
        DbTimePair getAndClearAudioLevel (int channel) noexcept;
        /** Channels the measured signal had at its last block. */
        int getNumChannelsUsed() const noexcept { return numChannelsUsed.load (std::memory_order_relaxed); }
        void reset() noexcept;

    private:
        friend class LevelMeasurer;
        std::array<std::atomic<float>, maxChannels> peaks {};
        std::atomic<int> numChannelsUsed { 0 };
        JUCE_DECLARE_NON_COPYABLE (Client)
    };

    /** Registers a client (once; at most maxClients are measured). */
    void addClient (Client&);
    /** Unregisters it; once this returns the audio thread no longer touches it. */
    void removeClient (Client&);

    /** Audio thread: raises the peaks of every client with this part of the buffer. */
    void processBuffer (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

private:
    std::array<std::atomic<Client*>, maxClients> clients {};
    std::atomic<int> processing { 0 };

    JUCE_DECLARE_NON_COPYABLE (LevelMeasurer)
};
} // namespace nq::te
