#pragma once

#include "nq/drums/engine/KitSettings.h"
#include "nq/drums/room/RoomConvolver.h"
#include "nq/drums/room/RoomShape.h"

#include <nq/dsp/dynamics/Compressor.h>

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace nq::drums
{
/** Adds the room to the overhead and room channels: two stereo convolutions with synthesised
    responses (rebuilt on the message thread when the room or microphones change; the convolution
    convolvers are built on a thread of their own, handed to the audio thread through a mailbox
    and cross-fade over 50 ms), a
    distance low-pass and an optional compressor on the room pair. */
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

    /** Allocates; drops the responses and forgets their key so the next update rebuilds. Not while processing. */
    void prepare (double sampleRate, int blockSize);
    void reset() noexcept;
    /** Message thread: starts rebuilding both responses when the key of room, setup and rate
        changed (they arrive some blocks later); frees the convolvers the audio thread has let go of. */
    void updateResponses (const RoomShape& room, const MicSetup& setup);
    /** Adds the ambience into the four outputs, then filters and compresses the room pair. Audio thread. */
    void process (const float* overheadFeed, const float* roomFeed, float* overheadLeft, float* overheadRight, float* roomLeft, float* roomRight,
                  int numSamples, const Mix& mix) noexcept;

    /** Number of rebuilds so far, for tests of the key logic. */
    int rebuildCount() const noexcept { return rebuilds; }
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

    void takeNewResponses() noexcept;
    void convolve (const float* overheadFeed, const float* roomFeed, int numSamples) noexcept;
    void dropConvolvers() noexcept;
    void finishBuilding();

    RoomConvolver* active = nullptr; ///< audio thread
    RoomConvolver* fading = nullptr; ///< audio thread: the one fading out, or null when fading in from silence
    std::atomic<RoomConvolver*> pending { nullptr }; ///< built, not yet taken by the audio thread
    std::atomic<RoomConvolver*> retired { nullptr }; ///< faded out, for the message thread to free
    std::atomic<int> playedLength { 0 };
    std::thread builder; ///< message thread: the build of the newest responses
    int fadeLength = 1, fadeRemaining = 0;
    std::array<std::vector<float>, 4> wet, fadingWet; ///< overheads left/right, room left/right
    DistanceFilter distanceFilters[2];
    dsp::dynamics::Compressor compressor;
    double sampleRate = 0.0;
    int blockSize = 0;
    float lastDistance = -1.0f;
    float lastCompression = -1.0f;
    juce::String responseKey;
    int rebuilds = 0;
};
} // namespace nq::drums
