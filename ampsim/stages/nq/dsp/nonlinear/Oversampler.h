#pragma once

#include <span>
#include <vector>

namespace nq::dsp::nonlinear
{
/**
    Raises a block to 2, 4 or 8 times the host rate for nonlinear stages and brings it back down: a
    cascade of Kaiser-windowed half-band FIR stages run in polyphase form. Not the DSP library's
    HalfbandOversampler, which has another design and latency. prepare allocates; upsample,
    downsample and reset do not.
*/
class Oversampler
{
public:
    /** One 2x stage; the up and the down direction each use their own instance. */
    class HalfBandStage
    {
    public:
        /** Sizes and fills the taps for a transition width (cycles per sample at the high rate) and a
            stop-band attenuation in dB, sizes both histories and resets. Allocates. */
        void design (double transitionWidth, double attenuationDb);

        void reset() noexcept;

        /** Sizes the lines for blocks of up to n samples in either direction (a block of one always
            fits) and resets. Allocates. */
        void setMaximumBlock (std::size_t n);

        /** One low-rate sample in, two high-rate samples out in time order. */
        void upsample (float input, float& first, float& second) noexcept;

        /** Two high-rate samples in time order, one low-rate sample out. */
        float downsample (float first, float second) noexcept;

        /** The same as upsample on each of input[0 .. n) in turn, the pairs into output[0 .. 2 n); n is
            at most the maximum block. */
        void upsampleBlock (const float* input, std::size_t n, float* output) noexcept;

        /** The same as downsample on each of the n pairs in pairs[0 .. 2 n) in turn, into output[0 .. n);
            output may be pairs itself. */
        void downsampleBlock (const float* pairs, std::size_t n, float* output) noexcept;

        /** D, the delay in low-rate samples. */
        int getDelayLowRate() const noexcept { return delay; }

        /** The stored odd taps (2 D of them), nearest the centre last; for tests and tools. */
        const std::vector<float>& getCoefficients() const noexcept { return coefficients; }

    private:
        int delay = 0;
        std::vector<float> coefficients;
        std::vector<float> reversed; // the taps oldest sample first, padded to whole lanes with zeros
        // Each line holds the samples the taps still reach ahead of the block being worked, so every
        // window is contiguous and a block is written once before it is read. Going down, the odd taps
        // meet only the second samples of the pairs and the centre only a first one.
        std::vector<float> upLine, downSeconds, downFirsts;
        bool wide = false; // the dot products eight lanes at a time (the same sums), where the processor has AVX2
    };

    /** The Kaiser window's beta for a stop-band attenuation in dB. */
    static double kaiserBeta (double attenuationDb) noexcept;

    /** The transition width of the stages next to the host rate unless asked otherwise: it passes up to
        0.2 of twice the host rate and stops from 0.3, so what lies just above the host's Nyquist
        folds back below it, attenuated only in part. */
    static constexpr double standardHostStageWidth = 0.1;

    /** Builds one up and one down stage per doubling (factor 2, 4, 8; below 2 none) and sizes the work
        buffers for blocks of up to maximumBlockSize host samples. Attenuations below 21 dB are raised
        to 21 dB, where the design formula ends. The two stages next to the host rate take
        hostStageWidth (cycles per sample at twice the host rate, 0.01 to 0.25; a narrower one costs
        taps and latency), the further ones 0.25. Allocates. */
    void prepare (int factor, unsigned maximumBlockSize, double attenuationDb,
                  double hostStageWidth = standardHostStageWidth);

    /** Clears every stage and the oversampled block. */
    void reset() noexcept;

    /** Oversamples one host block (at most the prepared maximum; longer blocks are cut) and returns the
        oversampled block, to be processed in place. */
    std::span<float> upsample (std::span<const float> input) noexcept;

    /** Decimates the oversampled block of the last upsample into output (its first n samples). */
    void downsample (std::span<float> output) noexcept;

    int getFactor() const noexcept { return factor; }
    int getNumStages() const noexcept { return static_cast<int> (upStages.size()); }

    /** The round-trip latency in host-rate samples. */
    int getLatencySamples() const noexcept;

private:
    int factor = 1;
    std::size_t blockSize = 0;
    std::size_t maximumBlock = 0;
    std::vector<HalfBandStage> upStages;
    std::vector<HalfBandStage> downStages;
    std::vector<float> oversampled;
    std::vector<float> scratch;
};
} // namespace nq::dsp::nonlinear
