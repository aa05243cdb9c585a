/*
 * Hands block peaks from the audio thread to registered readers through atomics alone.
 * processBuffer raises the peaks of each registered client, and the reader takes and zeroes them
 * later. The processing counter lets removeClient wait until no running block can still hold the
 * client's pointer.
 */
#include "nq/te/model/LevelMeasurer.h"

#include "nq/te/model/VolumeLaw.h"

#include <thread>

namespace nq::te
{
LevelMeasurer::~LevelMeasurer()
{
    for (auto& c : clients)
        c.store (nullptr);
}

DbTimePair LevelMeasurer::Client::getAndClearAudioLevel (int channel) noexcept
{
    DbTimePair result;
    result.time = juce::Time::getMillisecondCounter();
    // The exchange reads and zeroes in one step, so a peak raised at the same moment is not lost.
    // A channel out of range gives -100 dB.
    if (channel >= 0 && channel < maxChannels)
        result.dB = gainToDb (peaks[(size_t)channel].exchange (0.0f));
    return result;
}

void LevelMeasurer::Client::reset() noexcept
{
    for (auto& p : peaks)
        p.store (0.0f);
}

void LevelMeasurer::addClient (Client& client)
{
    for (auto& c : clients)
        if (c.load() == &client)
            return;
    for (auto& c : clients)
    {
        Client* expected = nullptr;
        if (c.compare_exchange_strong (expected, &client))
            return;
    }
    jassertfalse; // more readers than slots: this one sees nothing
}

void LevelMeasurer::removeClient (Client& client)
{
    for (auto& c : clients)
    {
        // Set anew for each slot, because a failed exchange overwrites it with the slot's content.
        Client* expected = &client;
        c.compare_exchange_strong (expected, nullptr);
    }
    // The audio thread may still be writing to it within the current block.
    while (processing.load() != 0)
        std::this_thread::yield();
}

void LevelMeasurer::processBuffer (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    // Must come before the slots are read: removeClient empties them first and then waits for this
    // count.
    processing.fetch_add (1);
    auto numChannels = juce::jmin (buffer.getNumChannels(), maxChannels);
    std::array<float, maxChannels> blockPeaks {};
    for (int ch = 0; ch < numChannels; ++ch)
        blockPeaks[(size_t)ch] = buffer.getMagnitude (ch, startSample, numSamples);

    for (auto& slot : clients)
    {
        auto* client = slot.load();
        if (client == nullptr)
            continue;
        client->numChannelsUsed.store (numChannels, std::memory_order_relaxed);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& peak = client->peaks[(size_t)ch];
            auto previous = peak.load (std::memory_order_relaxed);
            // Writes only a higher peak: 0.5 against a stored 0.3 stores 0.5. If a reader zeroes
            // the peak meanwhile, the exchange fails and the retry compares with 0.
            while (blockPeaks[(size_t)ch] > previous && !peak.compare_exchange_weak (previous, blockPeaks[(size_t)ch]))
            {
            }
        }
    }
    processing.fetch_sub (1);
}
} // namespace nq::te
