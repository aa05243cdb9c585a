#pragma once

#include "nq/dsp/dynamics/Compressor.h"
#include "nq/dsp/filters/BandSplitter.h"

#include <array>
#include <cstddef>
#include <span>

namespace nq::dsp::dynamics
{
/** Four Linkwitz-Riley bands, each compressed by its own Compressor (soft
    knee 6 dB, no look-ahead) and summed back, with solo and bypass per band. */
class MultibandCompressor
{
public:
    static constexpr std::size_t numBands = 4;

    struct Band
    {
        float thresholdDb = -20.0f;
        float ratio = 3.0f;
        double attackMs = 10.0;
        double releaseMs = 120.0;
        float makeupDb = 0.0f;
        bool solo = false;
        bool bypass = false; ///< still passes its compressor, at ratio 1 and without make-up
    };

    /** Prepares splitters and compressors, re-applies the stored bands and crossovers, resets. */
    void prepare (double sampleRate);
    void reset() noexcept;

    /** Stored and set on all four splitters (which keep them apart and in range). */
    void setCrossovers (const std::array<float, 3>& frequencies) noexcept;
    /** index 0..3. */
    void setBand (std::size_t index, const Band& band) noexcept;

    /** In place, in sub-blocks of at most 64 samples; count = left's size. The
        key pair may be the audio itself. */
    void process (std::span<float> left, std::span<float> right, std::span<const float> keyLeft,
                  std::span<const float> keyRight) noexcept;
    void process (std::span<float> left, std::span<float> right) noexcept;

    float getBandReductionDb (std::size_t index) const noexcept;

private:
    static constexpr std::size_t subBlock = 64;

    std::array<filters::BandSplitter, 4> splitters; // audio left, audio right, key left, key right
    std::array<Compressor, numBands> compressors;
    std::array<Band, numBands> bands {};
    std::array<float, 3> crossovers { 120.0f, 1000.0f, 6000.0f };
};
} // namespace nq::dsp::dynamics
