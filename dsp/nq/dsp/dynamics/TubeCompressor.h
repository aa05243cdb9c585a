#pragma once

#include "nq/dsp/dynamics/DetectorHighPass.h"
#include "nq/dsp/dynamics/EnvelopeFollower.h"
#include "nq/dsp/dynamics/GainComputer.h"
#include "nq/dsp/nonlinear/HalfbandOversampler.h"
#include "nq/dsp/nonlinear/TubeStage.h"

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace nq::dsp::dynamics
{
/** RMS compressor with a fast and a slow gain-reduction follower; the
    compressed signal then passes a triode stage at twice the rate and is
    mixed with a dry signal delayed to match (35 samples). */
class TubeCompressor
{
public:
    /** Allocates: oversamplers, dry rings and scratch for maxBlockSize (at
        least 1). Knee 12 dB, slow attack 250 ms; re-applies the detector filter; resets. */
    void prepare (double sampleRate, std::size_t maxBlockSize);
    void reset() noexcept;

    void setThresholdDb (float dB) noexcept { computer.setThresholdDb (dB); }
    void setRatio (float ratio) noexcept { computer.setRatio (ratio); }
    /** The fast follower's attack. */
    void setAttackMs (double ms) noexcept { fast.setAttackMs (ms); }
    /** The fast follower's release; the slow one releases five times slower. */
    void setReleaseMs (double ms) noexcept;
    /** Linear drive 10^(0.05 dB) (0 at -100 dB or less) and the tubes' drive. */
    void setDriveDb (float dB) noexcept;
    /** -1..1, the bias of both tube stages. */
    void setCharacter (float character) noexcept;
    void setOutputDb (float dB) noexcept;
    void setMix (float mix) noexcept;
    /** As the compressor's: ignored when unchanged, off below 20 Hz, at most 0.45 fs. */
    void setDetectorHighPassHz (float hz) noexcept { detector.setFrequencyHz (hz); }

    std::size_t getLatencySamples() const noexcept;
    float getCurrentGainReductionDb() const noexcept { return currentReductionDb; }
    /** The static curve, for displays. */
    float computeGainReductionDb (float levelDb) const noexcept { return computer.computeGainReductionDb (levelDb); }

    /** In place, in chunks of at most the prepared block size; count = left's size. */
    void process (std::span<float> left, std::span<float> right, std::span<const float> keyLeft,
                  std::span<const float> keyRight) noexcept;
    void process (std::span<float> left, std::span<float> right) noexcept;

private:
    struct Channel
    {
        nonlinear::HalfbandOversampler oversampler;
        nonlinear::TubeStage tube;
        std::vector<float> dryRing;
        std::size_t dryPosition = 0;
        std::vector<float> scratch;
    };

    void processChunk (std::span<float> left, std::span<float> right, std::span<const float> keyLeft,
                       std::span<const float> keyRight) noexcept;

    std::array<Channel, 2> channels;
    DetectorHighPass detector;
    GainComputer computer;
    EnvelopeFollower fast;
    EnvelopeFollower slow;
    double sampleRate = 44100.0;
    std::size_t maxBlock = 0;
    float meanSquare = 0.0f;
    float rmsCoefficient = 0.0f;
    float drive = 1.0f;
    float output = 1.0f;
    float mix = 1.0f;
    float currentReductionDb = 0.0f;
};
} // namespace nq::dsp::dynamics
