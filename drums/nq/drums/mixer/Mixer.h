#pragma once

#include "nq/drums/engine/KitSettings.h"
#include "nq/drums/mixer/ChannelEffects.h"

#include <array>
#include <atomic>
#include <utility>

namespace nq::drums
{
/** Mixes the 14 mono close channels and the stereo overheads and room to the stereo output:
    per channel an effects strip, level, polarity, mute, solo and pan, every gain change ramped
    across one block; then the master strip and gain. The meters are read from other threads. */
class Mixer
{
public:
    /** 18 buffers, any may be null: 14 close channels, overheads left and right, room left and right. */
    struct Inputs
    {
        std::array<float*, 18> buffers {};
    };

    /** Allocates (the strips' scratch); gains, settings and meters stay. */
    void prepare (double sampleRate, int blockSize);
    void setChannel (Channel channel, const ChannelSettings& settings) noexcept;
    /** Strips 0-15 the channels, 16 (and any larger index) the master. */
    void setEffects (std::size_t strip, const EffectSettings& settings) noexcept;
    /** At or below -60 dB the master is silent. */
    void setMasterDb (float dB) noexcept;
    std::pair<float, float> targetGains (std::size_t channel, bool anySolo) const noexcept;
    /** Overwrites left and right with the chunk's mix; the inputs are processed in place. */
    void mix (const Inputs& inputs, float* left, float* right, int numSamples) noexcept;

    /** dB of the largest sample since the last reading, -100 at or below 1e-5; clears it. Any thread. */
    float readPeakDb (Channel channel) noexcept;
    float readMasterPeakDb (int side) noexcept;
    float readGainReductionDb (std::size_t strip) noexcept;

    static void notePeak (std::atomic<float>& meter, float value) noexcept;

private:
    std::array<ChannelSettings, channelCount> channels {};
    std::array<ChannelEffects, channelCount + 1> strips;
    std::array<std::pair<float, float>, channelCount> previousGains {};
    float masterTarget = 1.0f;
    float masterGain = 1.0f;
    std::array<std::atomic<float>, channelCount> peaks {};
    std::array<std::atomic<float>, 2> masterPeaks {};
};
} // namespace nq::drums
