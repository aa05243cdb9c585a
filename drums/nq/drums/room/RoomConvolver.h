#pragma once

#include "nq/drums/room/RoomResponse.h"

#include <array>
#include <memory>
#include <vector>

namespace nq::drums
{
/** Convolves two mono feeds with a stereo response each (four outputs) without latency: the
    first taps directly, the rest in partitions that grow eightfold with their distance from the
    start, so long rooms cost few transforms per sample. Both feeds share one forward transform
    (one as the real, one as the imaginary part) and each stereo output one inverse transform.
    Built on the message thread (allocates); reset and process run on the audio thread. */
class RoomConvolver
{
public:
    /** Feed a plays through response a, feed b through response b. */
    RoomConvolver (const StereoImpulse& a, const StereoImpulse& b);
    ~RoomConvolver();

    /** Clears every memory; the responses stay. */
    void reset() noexcept;
    /** Overwrites the four outputs (a left, a right, b left, b right) with n samples. */
    void process (const float* feedA, const float* feedB, std::array<float*, 4> outputs, int n) noexcept;
    /** The longer response's length in samples. */
    int responseLength() const noexcept { return length; }

    static constexpr int headLength = 64;

private:
    struct Level;

    void processHead (const float* feedA, const float* feedB, std::array<float*, 4> outputs, int n) noexcept;

    int length = 0;
    std::array<std::vector<float>, 4> head; ///< the first taps of each output, reversed
    std::array<bool, 4> headUsed {};
    std::vector<float> historyA, historyB; ///< the last headLength - 1 inputs, then the chunk
    std::vector<std::unique_ptr<Level>> levels;
    int restAfter = 0; ///< silent input samples after which every memory is zero
    int silentFor = 0;
    bool resting = false;
};
} // namespace nq::drums
