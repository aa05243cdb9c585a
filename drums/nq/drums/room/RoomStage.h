#pragma once

#include "nq/drums/engine/KitSettings.h"
#include "nq/drums/room/RoomShape.h"

#include <nq/dsp/dynamics/Compressor.h>

#include <juce_dsp/juce_dsp.h>

namespace nq::drums
{
/** Adds the room to the overhead and room channels: two stereo convolutions with synthesised
    responses (rebuilt on the message thread when the room or microphones change; the convolution
    engines take them over on their own thread and cross-fade), a distance low-pass and an optional
    compressor on the room pair. */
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

    RoomStage();

    /** Allocates; forgets the loaded key so the next update rebuilds. */
    void prepare (double sampleRate, int blockSize);
    void reset() noexcept;
    /** Message thread: rebuilds both responses when the key of room, setup and rate changed. */
    void updateResponses (const RoomShape& room, const MicSetup& setup);
    /** Adds the ambience into the four outputs, then filters and compresses the room pair. Audio thread. */
    void process (const float* overheadFeed, const float* roomFeed, float* overheadLeft, float* overheadRight, float* roomLeft, float* roomRight,
                  int numSamples, const Mix& mix) noexcept;

    /** Number of rebuilds so far, for tests of the key logic. */
    int rebuildCount() const noexcept { return rebuilds; }
    int currentResponseSize() noexcept { return overheadConvolution.getCurrentIRSize(); }
    int currentRoomResponseSize() noexcept { return roomConvolution.getCurrentIRSize(); }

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

    juce::dsp::Convolution overheadConvolution;
    juce::dsp::Convolution roomConvolution;
    juce::AudioBuffer<float> overheadWork, roomWork;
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
