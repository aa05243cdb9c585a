#pragma once

#include "nq/dsp/filters/Biquad.h"

#include <cstddef>
#include <span>
#include <vector>

namespace nq::dsp::analysis
{
/** Live pitch of a mono signal (27..2000 Hz): low-pass, decimation into a
    ring of 2048 samples, NSDF analysis every 512 decimated samples. The
    decimation factor is 2 up to 55.2 kHz and grows to 4 or 8 above, so the
    analysis rate stays near 24 kHz and 27 Hz stays within the window at 96
    and 192 kHz. */
class PitchTracker
{
public:
    static constexpr std::size_t ringSize = 2048;
    static constexpr std::size_t hopSize = 512;

    /** Allocates the ring, window and work buffer, then resets. */
    void prepare (double sampleRate);
    void reset() noexcept;
    void process (std::span<const float> samples) noexcept;
    /** Analyses the ring, oldest sample first (called by process). */
    void analyse() noexcept;

    float getFrequencyHz() const noexcept { return frequency; }
    float getClarity() const noexcept { return clarity; }
    double getAnalysisRate() const noexcept { return analysisRate; }
    int getDecimation() const noexcept { return decimation; }

private:
    double analysisRate = 24000.0;
    int decimation = 2;
    filters::Biquad<float> lowPass; // against aliasing before the decimation
    int phase = 0; // input samples since the last kept one; 0 keeps the next
    std::vector<float> ring;
    std::size_t writeIndex = 0;
    std::vector<float> window;
    std::vector<float> work;
    std::size_t hop = 0;
    float frequency = 0.0f;
    float clarity = 0.0f;
};
} // namespace nq::dsp::analysis
