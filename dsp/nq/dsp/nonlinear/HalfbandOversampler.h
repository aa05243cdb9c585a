#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace nq::dsp::nonlinear
{
/** Raises one channel's rate by 2, 4 or 8 with a cascade of linear-phase
    half-band FIR stages in polyphase form, lets the owner process the
    oversampled block in place and brings it back down. The round trip delays
    by a whole number of base-rate samples: 35 for factor 2, 41 for 4, 43 for 8. */
class HalfbandOversampler
{
public:
    /** One 2x step: Kaiser-windowed half-band sinc; only the nonzero branch is
        computed, the centre branch is a pure delay. */
    class Stage
    {
    public:
        /** Designs the 2K + 2 polyphase taps (allocates), with an extra
            down-path delay of D samples; clears the histories. */
        void prepare (std::size_t K, std::size_t D);
        void reset() noexcept;
        /** out holds 2 x in.size() samples. */
        void up (std::span<const float> in, std::span<float> out) noexcept;
        /** in holds 2 x out.size() samples. */
        void down (std::span<const float> in, std::span<float> out) noexcept;

        const std::vector<float>& getCoefficients() const noexcept { return coefficients; }

    private:
        std::vector<float> coefficients;
        std::size_t quarter = 0; // K
        std::vector<float> upHistory;
        std::vector<float> evenHistory;
        std::vector<float> oddHistory;
        std::vector<float> delayRing;
        std::size_t upPosition = 0;
        std::size_t downPosition = 0;
        std::size_t delayPosition = 0;
    };

    /** Factor 2, 4 or 8 builds 1, 2 or 3 stages; anything else none (a plain
        copy, latency 0). Allocates. */
    void prepare (int factor, std::size_t maxBlockSize);
    void reset() noexcept;

    /** Returns the oversampled block (input size x factor) in the
        oversampler's own buffer, for the owner to process in place. Blocks
        longer than the prepared maximum are cut to it. */
    std::span<float> upsample (std::span<const float> input) noexcept;
    /** Filters the buffer of the last upsample back into output. */
    void downsample (std::span<float> output) noexcept;

    std::size_t getLatencySamples() const noexcept { return latency; }
    int getFactor() const noexcept { return factor; }

private:
    std::vector<Stage> stages;
    std::vector<std::vector<float>> buffers;
    std::size_t maxBlock = 0;
    std::size_t lastCount = 0;
    std::size_t latency = 0;
    int factor = 1;
};
} // namespace nq::dsp::nonlinear
