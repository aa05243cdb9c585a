#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nq::piano
{
/**
    Delay rings that carry the short knock and thump pulses into the board: four knock points, twelve
    bridge ports and the frame share one read position. Scheduling a pulse is a few additions; reading
    takes a section's worth of samples and clears what it read.

    The rings hold 2048 samples, less one section's room for the pulse being read. At very high sample
    rates the release knock's delay alone would not fit, so there the rings grow to the next power of two
    that holds 0.014 s plus a section. prepare allocates; everything else runs on the audio thread.
*/
class PulseRings
{
public:
    static constexpr std::size_t knockPointCount = 4;
    static constexpr std::size_t portCount = 12;
    static constexpr std::size_t maxSection = 256;
    static constexpr std::size_t baseLength = 2048;
    /** The longest delay a pulse is scheduled with (the release knock). */
    static constexpr double longestDelay = 0.006;

    enum class Target
    {
        knock,
        port,
        frame
    };

    using SectionBuffers4 = std::array<std::array<float, maxSection>, knockPointCount>;
    using SectionBuffers12 = std::array<std::array<float, maxSection>, portCount>;

    void prepare (double sampleRate);
    void reset() noexcept;

    /** Adds a raised-cosine pulse of the given width (s) whose samples sum to amplitude, starting delay (s)
        after the current read position. index selects the knock point or port; the frame has one ring. */
    void schedule (Target target, std::size_t index, double width, float amplitude, double delay) noexcept;

    /** Reads n <= 256 samples and advances the read position. When a pulse is pending, the knock rings are
        copied into knockZones, the port rings (over the sample period) added to ports, and 20 times the frame
        ring (over the sample period) written to frameInput; returns whether it read. */
    bool read (std::size_t n, SectionBuffers4& knockZones, SectionBuffers12& ports,
               std::array<float, maxSection>& frameInput) noexcept;

    /** The sample that will be read ahead samples after the current read position (0 when not prepared). */
    float pending (Target target, std::size_t index, std::size_t ahead) const noexcept;

    std::size_t length() const noexcept { return ringLength; }
    std::int32_t countdown() const noexcept { return pulseCountdown; }

private:
    std::vector<float>& ringFor (Target target, std::size_t index) noexcept;

    std::array<std::vector<float>, knockPointCount> knockRing;
    std::array<std::vector<float>, portCount> portRing;
    std::vector<float> frameRing;
    std::size_t ringLength = baseLength;
    std::uint64_t ringPosition = 0;
    std::int32_t pulseCountdown = 0;
    double samplePeriod = 1.0 / 48000.0;
};
} // namespace nq::piano
