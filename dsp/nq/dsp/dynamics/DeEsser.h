#pragma once

#include "nq/dsp/filters/BandSplitter.h"

#include <span>

namespace nq::dsp::dynamics
{
/** Splits each channel at a frequency and pulls the upper band down to the
    threshold (within a range) by as much as its level exceeds it; the listen
    mode outputs the reduced upper band alone. */
class DeEsser
{
public:
    /** Prepares both splitters, 0.5 ms / 60 ms detector, re-applies the frequency, resets. */
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    /** The crossover of both splitters; recomputed only when it changes. */
    void setFrequencyHz (float hz) noexcept;
    void setThresholdDb (float dB) noexcept { thresholdDb = dB; }
    /** At least 0. */
    void setRangeDb (float dB) noexcept;
    void setListen (bool on) noexcept { listen = on; }

    /** In place over the shorter length. */
    void process (std::span<float> left, std::span<float> right) noexcept;

    /** Gain change of the last processed sample, 0 or negative dB. */
    float getCurrentGainReductionDb() const noexcept { return currentReductionDb; }

private:
    void applyFrequency() noexcept;

    filters::BandSplitter splitterLeft;
    filters::BandSplitter splitterRight;
    float frequencyHz = 6000.0f;
    float thresholdDb = -30.0f;
    float rangeDb = 12.0f;
    bool listen = false;
    float envelope = 0.0f;
    float attack = 1.0f;
    float release = 1.0f;
    float currentReductionDb = 0.0f;
};
} // namespace nq::dsp::dynamics
