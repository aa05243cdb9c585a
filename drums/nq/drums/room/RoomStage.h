#pragma once

#include "nq/drums/engine/KitSettings.h"
#include "nq/drums/room/RoomBuilder.h"
#include "nq/drums/room/RoomConvolver.h"
#include "nq/drums/room/RoomShape.h"

#include "nq/dsp/dynamics/Compressor.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <vector>

namespace nq::drums
{
/** Adds the room to the overhead and room channels: two stereo convolutions with synthesised
    responses (rebuilt when the room or microphones change, on a thread of their own that nothing
    waits for; handed to the audio thread through a mailbox, they cross-fade over 50 ms while the
    previous responses, or none, play on), a distance low-pass and an optional compressor on the
    room pair. Offline the rendering thread asks for the same builds and waits for them before the
    block they affect, so a render does not depend on the machine's speed. */
class RoomStage
{
public:
    /** The room-stage settings of one block. */
    struct Mix
    {
        float ohAmbience = 0.5f;
        float roomCompression = 0.0f;
        float roomDistance = 4.0f; ///< m
    };

    RoomStage() = default;
    ~RoomStage();
    RoomStage (const RoomStage&) = delete;
    RoomStage& operator= (const RoomStage&) = delete;

    /** Allocates; cancels any build, drops the responses and forgets their key so the next update
        rebuilds. Never waits for a build. Not while processing. */
    void prepare (double sampleRate, int blockSize);
    void reset() noexcept;
    /** Message thread: starts rebuilding both responses when the key of room, setup and rate
        changed (they arrive some blocks later; a build still running for an older key is
        cancelled); frees the convolvers the audio thread has let go of. Never waits for a build. */
    void updateResponses (const RoomShape& room, const MicSetup& setup);
    /** Offline rendering, on the rendering thread: asks for the responses of room and setup as
        updateResponses does and waits until they are handed over, so that the next block takes
        them (cross-fading from responses already heard, or at once before the first block).
        Allocates and may wait a good part of a second. */
    void buildResponsesNow (const RoomShape& room, const MicSetup& setup);
    /** Any thread; hosts call it with every block, and it takes no lock. Offline, updateResponses
        leaves the responses to buildResponsesNow, so that they change at a block the render decides. */
    void setNonRealtime (bool offline) noexcept { offlineMode.store (offline); }
    /** Message thread, before the first update: how the responses are made (tests hold builds with it). */
    void setSynthesis (RoomBuilder::Synthesis synthesis) { builder.setSynthesis (std::move (synthesis)); }
    /** Adds the ambience into the four outputs, then filters and compresses the room pair. Audio thread. */
    void process (const float* overheadFeed, const float* roomFeed, float* overheadLeft, float* overheadRight,
                  float* roomLeft, float* roomRight, int numSamples, const Mix& mix) noexcept;

    /** Number of rebuilds so far, for tests of the key logic. */
    int rebuildCount() const noexcept { return rebuilds.load(); }
    /** Samples of the responses the audio thread plays, 0 before the first arrived. Any thread. */
    int currentResponseSize() const noexcept { return playedLength.load(); }
    int currentRoomResponseSize() const noexcept { return playedLength.load(); }

private:
    struct DistanceFilter
    {
        float g = 0.0f, state = 0.0f;
        float process (float x) noexcept
        {
            const float v = (x - state) * g;
            const float y = state + v;
            state = y + v;
            return y;
        }
    };

    juce::String keyFor (const RoomShape& room, const MicSetup& setup) const;
    void request (const RoomShape& room, const MicSetup& setup);
    void convolve (const RoomBuilder::Handover::Block& block, const float* overheadFeed, const float* roomFeed,
                   int numSamples) noexcept;
    void dropConvolvers();

    std::atomic<int> playedLength { 0 };
    RoomBuilder builder; ///< builds the newest responses; hands them over through its crossfading swap
    std::array<std::vector<float>, 4> wet, fadingWet; ///< overheads left/right, room left/right
    DistanceFilter distanceFilters[2];
    dsp::dynamics::Compressor compressor;
    double sampleRate = 0.0;
    int blockSize = 0;
    float lastDistance = -1.0f;
    float lastCompression = -1.0f;
    std::atomic<bool> offlineMode { false };
    std::atomic<int> rebuilds { 0 };
};
} // namespace nq::drums
