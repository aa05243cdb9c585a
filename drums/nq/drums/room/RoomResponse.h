#pragma once

#include "nq/drums/room/RoomShape.h"

#include <atomic>
#include <vector>

namespace nq::drums
{
struct StereoImpulse
{
    std::vector<float> left;
    std::vector<float> right;
};

/** The stereo impulse response of the room between a source and two microphones (kit
    coordinates), without the direct sound: image sources up to the third order with scattered
    copies, then a noise tail decaying with the room's band reverberation times. Deterministic
    for equal arguments. Allocates; any thread but the audio thread. Once cancelled turns true it
    stops early and returns what it has (the caller drops it). */
StereoImpulse synthesiseRoomResponse (const RoomShape& room, const Position& source, const Position& leftMic,
                                      const Position& rightMic, bool directional, double sampleRate, unsigned int seed,
                                      const std::atomic<bool>* cancelled = nullptr);
} // namespace nq::drums
