#pragma once

#include "nq/dsp/analysis/TruePeakMeter.h"
#include "nq/dsp/filters/Biquad.h"

#include <array>
#include <cstddef>
#include <span>

namespace nq::dsp::analysis
{
/** Stereo programme loudness after ITU-R BS.1770: K-weighting, 100 ms blocks,
    momentary (400 ms), short-term (3 s), gated integrated loudness and the
    true peak since the last reset. Missing values read −100. Allocation-free:
    the block ring and the gating histogram are fixed arrays. */
class LoudnessMeter
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    void process (std::span<const float> left, std::span<const float> right) noexcept;
    /** Closes a 100 ms block (called by process). */
    void finishBlock() noexcept;

    /** Loudness of the mean power of the newest `blocks` blocks (LUFS). */
    float loudnessOfLast (std::size_t blocks) const noexcept;
    float getMomentaryLufs() const noexcept { return loudnessOfLast (4); }
    float getShortTermLufs() const noexcept { return loudnessOfLast (ringSize); }
    float getIntegratedLufs() const noexcept;
    float getTruePeakDb() const noexcept;
    std::size_t getBlockLength() const noexcept { return blockLength; }

private:
    static constexpr std::size_t ringSize = 30;
    static constexpr std::size_t bins = 800; // 0.1 LU each from −70 LUFS

    filters::Biquad<double> shelfLeft, shelfRight, highPassLeft, highPassRight;
    TruePeakMeter peakLeft, peakRight;
    std::size_t blockLength = 4800;
    std::size_t samplesInBlock = 0;
    double sumOfSquares = 0.0;
    std::array<double, ringSize> blockPowers {};
    std::size_t ringIndex = 0;
    std::size_t blocksCompleted = 0;
    std::array<double, bins> histogramPower {};
    std::array<std::size_t, bins> histogramCount {};
    float truePeak = 0.0f;
};
} // namespace nq::dsp::analysis
