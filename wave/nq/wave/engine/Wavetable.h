#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace nq::wave::engine
{
/** One named, morphable, band-limited single-cycle waveform set: every frame rendered at eleven
    mip levels of 2048 samples (plus a guard sample). Read-only after construction. */
class Wavetable
{
public:
    static constexpr int levels = 11;
    static constexpr int cycle = 2048;
    static constexpr int rowLength = cycle + 1;
    static constexpr int floatsPerFrame = levels * rowLength;

    /** Frames are harmonic sine amplitudes (element i = harmonic i + 1). Allocates; message thread. */
    Wavetable (std::string_view name, std::span<const std::vector<double>> frames);

    /** Level 0..10 so that no rendered overtone lies above 0.45 x the sample rate. */
    static int mipFor (double frequency, double sampleRate) noexcept;

    /** One sample at a phase in cycles (wrapped), a position 0..1 across the frames and a level. */
    float read (double phase, float position, int level) const noexcept;

    /** Row of one frame and level: 2049 floats, sample 2048 repeats sample 0. */
    const float* row (int frame, int level) const noexcept
    {
        return samples.data() +
               (static_cast<std::size_t> (frame) * levels + static_cast<std::size_t> (level)) * rowLength;
    }

    std::string_view name;
    std::int32_t frameCount = 0;
    std::vector<float> samples;
};
} // namespace nq::wave::engine
