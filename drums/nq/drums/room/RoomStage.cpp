#include "nq/drums/room/RoomStage.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace nq::drums
{
namespace
{
float lowPassG (double corner, double sampleRate) noexcept
{
    const double t = std::tan (juce::MathConstants<double>::pi * std::min (corner, 0.49 * sampleRate) / sampleRate);
    return static_cast<float> (t / (1.0 + t));
}

/** Whether the first n samples of every buffer are finite: x times 0 is 0 unless x is NaN or
    infinite. Eight sums side by side let the check run as vectors. */
bool allFinite (const std::array<std::vector<float>, 4>& buffers, int n) noexcept
{
    std::array<float, 8> lanes {};
    float sum = 0.0f;
    for (const auto& buffer : buffers)
    {
        const float* x = buffer.data();
        int k = 0;
        for (; k + 8 <= n; k += 8)
            for (std::size_t j = 0; j < 8; ++j)
                lanes[j] += x[k + static_cast<int> (j)] * 0.0f;
        for (; k < n; ++k)
            sum += x[k] * 0.0f;
    }
    for (const float lane : lanes)
        sum += lane;
    return sum == 0.0f;
}
} // namespace

RoomStage::~RoomStage() { dropConvolvers(); }

void RoomStage::dropConvolvers()
{
    builder.dropAll();
    fading = active = nullptr;
    activeVersion = fadingVersion = 0;
    fadeRemaining = 0;
    playedLength.store (0);
}

void RoomStage::prepare (double newSampleRate, int newBlockSize)
{
    const std::scoped_lock guard (updating);
    dropConvolvers();
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    fadeLength = std::max (1, static_cast<int> (0.05 * sampleRate));
    for (auto& buffer : wet)
        buffer.assign (static_cast<std::size_t> (std::max (blockSize, 1)), 0.0f);
    for (auto& buffer : fadingWet)
        buffer.assign (static_cast<std::size_t> (std::max (blockSize, 1)), 0.0f);
    compressor.prepare (sampleRate);
    compressor.setAttackMs (4.0);
    compressor.setReleaseMs (160.0);
    compressor.setKneeDb (6.0f);
    for (auto& filter : distanceFilters)
        filter = { lowPassG (16000.0, sampleRate), 0.0f };
    lastDistance = lastCompression = -1.0f;
    responseKey.clear();
}

void RoomStage::reset() noexcept
{
    if (active != nullptr)
        active->reset();
    if (fading != nullptr)
        fading->reset();
    compressor.reset();
    for (auto& filter : distanceFilters)
        filter.state = 0.0f;
}

juce::String RoomStage::keyFor (const RoomShape& room, const MicSetup& setup) const
{
    return juce::String (room.name) + "|" + juce::String (room.size, 2) + "|" + juce::String (room.damping, 2) + "|" +
           juce::String (setup.pattern) + "|" + juce::String (setup.overheadHeight, 2) + "|" +
           juce::String (setup.overheadSpacing, 2) + "|" + juce::String (setup.roomDistance, 1) + "|" +
           juce::String (juce::roundToInt (sampleRate));
}

void RoomStage::setNonRealtime (bool shouldBeOffline)
{
    // A host tells the mode with every block: only a change does anything.
    if (shouldBeOffline == offline.load())
        return;
    if (!shouldBeOffline)
    {
        // Back in real time this may be the audio thread: no lock, the next update forgets the key.
        offline.store (false);
        keyForgotten.store (true);
        return;
    }
    const std::scoped_lock guard (updating);
    offline.store (true);
    // A build under way would land at a time the machine decides: offline drops it.
    builder.cancel();
    responseKey.clear();
}

void RoomStage::buildResponsesNow (const RoomShape& room, const MicSetup& setup)
{
    const std::scoped_lock guard (updating);
    if (sampleRate <= 0.0)
        return;
    const juce::String key = keyFor (room, setup);
    if (key == responseKey)
        return;
    responseKey = key;
    ++rebuilds;
    builder.handOver (builder.buildNow ({ room, setup, sampleRate }));

    // The rendering thread is the audio thread here: it drops a fade under way, takes the new
    // convolver at once and frees what it let go of itself.
    const auto next = builder.take();
    fading = active;
    fadingVersion = activeVersion;
    active = next.object;
    activeVersion = next.version;
    active->reset();
    fadeRemaining = fading != nullptr ? fadeLength : 0;
    playedLength.store (active->responseLength());
    acknowledge();
    builder.freeAcknowledged();
}

void RoomStage::acknowledge() noexcept { builder.acknowledge (fading != nullptr ? fadingVersion : activeVersion); }

void RoomStage::updateResponses (const RoomShape& room, const MicSetup& setup)
{
    builder.freeAcknowledged();
    // An offline render holds the lock while it builds: the next tick comes back.
    const std::unique_lock guard (updating, std::try_to_lock);
    if (!guard.owns_lock() || offline || sampleRate <= 0.0)
        return;
    if (keyForgotten.exchange (false))
        responseKey.clear();
    const juce::String key = keyFor (room, setup);
    if (key == responseKey)
        return;
    // Long rooms take a good part of a second to synthesise and transform: that happens on the
    // builder's thread, and the newest request wins.
    builder.request ({ room, setup, sampleRate });
    responseKey = key;
    ++rebuilds;
}

void RoomStage::takeNewResponses() noexcept
{
    // Offline the rendering thread installs them itself (buildResponsesNow).
    if (offline)
        return;
    // One hand-over at a time: the last fade must be over.
    if (fadeRemaining > 0 || !builder.hasReady())
        return;
    const auto next = builder.take();
    if (next.object == nullptr || next.object == active)
        return;
    next.object->reset();
    fading = active;
    fadingVersion = activeVersion;
    active = next.object;
    activeVersion = next.version;
    fadeRemaining = fadeLength;
    playedLength.store (active->responseLength());
}

void RoomStage::convolve (const float* overheadFeed, const float* roomFeed, int n) noexcept
{
    active->process (overheadFeed, roomFeed, { wet[0].data(), wet[1].data(), wet[2].data(), wet[3].data() }, n);
    if (fadeRemaining <= 0)
        return;
    if (fading != nullptr)
        fading->process (overheadFeed, roomFeed,
                         { fadingWet[0].data(), fadingWet[1].data(), fadingWet[2].data(), fadingWet[3].data() }, n);
    const float step = 1.0f / static_cast<float> (fadeLength);
    const int done = fadeLength - fadeRemaining;
    const int m = std::min (n, fadeRemaining);
    for (std::size_t c = 0; c < 4; ++c)
        for (int k = 0; k < n; ++k)
        {
            const float g = k < m ? static_cast<float> (done + k) * step : 1.0f;
            const float old = fading != nullptr ? fadingWet[c][static_cast<std::size_t> (k)] : 0.0f;
            wet[c][static_cast<std::size_t> (k)] = old + (wet[c][static_cast<std::size_t> (k)] - old) * g;
        }
    fadeRemaining -= m;
    if (fadeRemaining == 0)
        fading = nullptr;
}

void RoomStage::process (const float* overheadFeed, const float* roomFeed, float* overheadLeft, float* overheadRight,
                         float* roomLeft, float* roomRight, int n, const Mix& mix) noexcept
{
    if (n <= 0 || n > blockSize)
        return;
    takeNewResponses();
    float* overheadOut[2] = { overheadLeft, overheadRight };
    float* roomOut[2] = { roomLeft, roomRight };
    if (active != nullptr)
    {
        convolve (overheadFeed, roomFeed, n);
        // A NaN fed in would stay in the partitions for the whole response: start them again instead.
        if (!allFinite (wet, n))
        {
            active->reset();
            if (fading != nullptr)
                fading->reset();
            for (auto& w : wet)
                std::fill (w.begin(), w.begin() + n, 0.0f);
        }
        for (std::size_t c = 0; c < 2; ++c)
        {
            juce::FloatVectorOperations::addWithMultiply (overheadOut[c], wet[c].data(), mix.ohAmbience, n);
            juce::FloatVectorOperations::add (roomOut[c], wet[2 + c].data(), n);
        }
    }
    acknowledge();

    if (std::abs (mix.roomDistance - lastDistance) > 0.01f)
    {
        const double corner = std::max (20000.0 / (mix.roomDistance / 5.0 + 1.0), 1.0);
        for (auto& filter : distanceFilters)
            filter.g = lowPassG (corner, sampleRate);
        lastDistance = mix.roomDistance;
    }
    // Both sides in one loop on copies held in registers, so their recursions overlap.
    DistanceFilter left = distanceFilters[0], right = distanceFilters[1];
    for (int k = 0; k < n; ++k)
    {
        roomLeft[k] = left.process (roomLeft[k]);
        roomRight[k] = right.process (roomRight[k]);
    }
    distanceFilters[0] = left;
    distanceFilters[1] = right;
    for (auto& filter : distanceFilters)
        if (!std::isfinite (filter.state))
            filter.state = 0.0f;

    if (mix.roomCompression > 0.001f)
    {
        const float c = mix.roomCompression;
        if (std::abs (c - lastCompression) > 0.001f)
        {
            compressor.setThresholdDb (-12.0f - 28.0f * c);
            compressor.setRatio (2.0f + 8.0f * c);
            compressor.setMakeupGainDb (14.0f * c);
            lastCompression = c;
        }
        compressor.process (std::span<float> (roomLeft, static_cast<std::size_t> (n)),
                            std::span<float> (roomRight, static_cast<std::size_t> (n)));
    }
}
} // namespace nq::drums
