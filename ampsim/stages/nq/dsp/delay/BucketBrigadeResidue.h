#pragma once

#include "nq/dsp/generators/Xorshift32.h"

#include <cstdint>
#include <span>

namespace nq::dsp::delay
{
/**
    What a bucket-brigade device adds at its output beside the delayed signal: its own hiss (white,
    of a given RMS) and the clock leaking through (a tone at the clock frequency). The leakage fades
    out as the clock nears half the sample rate, where it would fold back into the audio band; a real
    clock that fast lies far above hearing. The hiss is the same sequence after every reset.
    Allocation-free and lock-free.
*/
class BucketBrigadeResidue
{
public:
    /** Stores the rate and both levels (volts; negative or non-finite ones count as 0), resets. */
    void prepare (double sampleRate, double noiseRmsVolts, double leakageVolts) noexcept;

    void reset() noexcept;

    /** The residue of one sample at the given clock (Hz); 0 while both levels are 0. */
    double next (double clockHz) noexcept;

    /** next over a run of samples, their clocks in clockHz: the same values as sample by sample. */
    void next (std::span<const double> clockHz, std::span<double> out) noexcept;

    bool isSilent() const noexcept { return noise == 0.0 && leakage == 0.0; }

private:
    /** next over a run, its clocks leaking (leaks) or not: the hiss alone. */
    template <bool leaks>
    void nextRun (std::span<const double> clockHz, std::span<double> out) noexcept;

    static constexpr std::uint32_t seed = 0x2545f491u;

    double period = 1.0 / 48000.0;
    double noise = 0.0; // peak of the uniform hiss, sqrt 3 times its RMS
    double leakage = 0.0;
    double phase = 0.0;
    generators::Xorshift32 random { seed };
};
} // namespace nq::dsp::delay
