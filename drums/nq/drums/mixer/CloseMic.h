#pragma once

#include "nq/drums/mixer/SectionChain.h"

#include <array>
#include <cstdint>
#include <span>

namespace nq::drums
{
enum class MicType : std::int32_t
{
    dynamicSnareTom,
    dynamicKick,
    smallCondenser,
    largeCondenser,
    ribbon
};

struct MicResponse
{
    const char* name;
    double lowCutHz;
    double presenceHz;
    double presenceDb;
    double dipHz; ///< 0: no dip
    double dipDb;
    double highCutHz;
    double proximity; ///< factor of the proximity bass boost
};

const MicResponse& micTypeData (MicType type) noexcept;
std::span<const MicType> allMicTypes() noexcept;

/** The colouring of one close channel: low cut, proximity shelf, presence, dip and high roll-off
    of a microphone type at a distance, then the inverse-distance gain. With the type a recording
    was made with, it cancels that microphone and keeps only the difference. Audio thread. */
class CloseMic
{
public:
    void prepare (double sampleRate) noexcept;
    /** Clears the filter memories; the design stays. */
    void reset() noexcept;
    void configure (MicType type, double distance, double referenceDistance) noexcept;
    void configureRecorded (MicType type, double distance, double referenceDistance, MicType recorded) noexcept;
    void process (float* samples, int numSamples) noexcept;
    /** process() in two steps, so that many microphones' filters can run side by side: the
        filters (see runChains), then the distance gain. */
    ChainJob<7> filterJob (float* samples) noexcept { return { &sections, running.data(), runningCount, samples }; }
    void applyGain (float* samples, int numSamples) const noexcept;

    const dsp::filters::BiquadCoefficients<float>& section (int index) const noexcept
    {
        return sections.getCoefficients (static_cast<std::size_t> (index));
    }
    float getGain() const noexcept { return gain; }

private:
    void apply (MicType type, double distance, double referenceDistance, int referenceType) noexcept;

    SectionChain<7> sections;
    std::array<std::size_t, 7> running {}; ///< the sections that are not pass-throughs, in order
    std::size_t runningCount = 0;
    double sampleRate = 48000.0;
    float gain = 1.0f;
    int lastType = -1;
    double lastDistance = 0.0, lastReferenceDistance = 0.0;
    int lastReferenceType = -1;
};
} // namespace nq::drums
