#pragma once

#include "nq/drums/model/RandomStart.h"

#include "nq/dsp/modal/ModalKernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace nq::drums
{
/** Configuration of the dense resonator. */
struct DenseSpec
{
    double totalDelay = 0.1; ///< s, the sum of the 16 line lengths
    double lowT60 = 4.0; ///< s, decay time at low frequencies
    double midT60 = 1.5; ///< s, above the crossover
    double crossoverHz = 2500.0;
    double nonlinearity = 0.0; ///< how far the signal bends the all-pass coefficients
    double allpassSpread = 0.0; ///< width of the static all-pass coefficients
    double highT60 = 0.25; ///< s, near the top of the band
    double wanderDepth = 0.0; ///< slow random wander of the all-pass coefficients
    double saturation = 0.6; ///< limit of the signal-dependent coefficient part
    std::int32_t seed = 1; ///< 0 is taken as 1
};

struct DenseOutput
{
    float tapA = 0.0f;
    float tapB = 0.0f;
    float sum = 0.0f;
};

/** A hi-hat's clash: the ring's sum, followed, sets the damping of the next sample once it
    outgrows the threshold. */
struct DenseClash
{
    float follower = 0.0f;
    float coefficient = 0.0f;
    float gain = 0.12f;
    float threshold = 0.0f;
    float damping = 0.0f; ///< of the next sample

    /** Follows one sample's sum and sets the damping of the next. */
    void follow (float sum) noexcept
    {
        float kept = follower * coefficient;
#if defined(__x86_64__) || defined(__i386__)
        // The product stays rounded on its own, also where the vector loop fuses products and sums.
        asm("" : "+x"(kept));
#endif
        follower = kept + sum;
        const float over = std::abs (follower * gain) - threshold;
        damping = over > 0.0f ? std::min (0.5f * over, 0.25f) : 0.0f;
    }
};

/** The dense late ring of a drum or cymbal: 16 delay lines mixed by a Hadamard matrix, a two-band
    loss filter per line and a signal-dependent all-pass rotation that bends the ring as it grows.
    prepare() allocates; everything else may run on the audio thread. */
class DenseResonator
{
public:
    /** Sizes the lines for a total delay up to maxTotalDelay seconds and clears them. Allocates. */
    void prepare (double sampleRate, double maxTotalDelay);
    /** Clears the lines and states; the configuration and wander stay. */
    void reset() noexcept;
    /** As reset, but clears at once only what the lines can still read; the older rest is cleared
        before a configure could make it readable, and writing overwrites it. */
    void silence() noexcept;
    /** Its random draws start again where they started at the first call (see RandomStart). */
    void restartRandom() noexcept { randomStart.restart (randomState); }
    void configure (const DenseSpec& spec) noexcept;
    /** Replaces the two decay times and redesigns the loss filters. */
    void setDecay (double lowT60, double midT60) noexcept;
    void setNonlinearity (double value) noexcept { nonlinearity = static_cast<float> (value); }
    /** Draws new input signs and weights for the next stroke. */
    void randomiseInput (float spread) noexcept;
    /** One sample; damping above 0 lowers the feedback (0.5 at most), below 0 keeps it whole. */
    DenseOutput process (float input, float damping) noexcept;
    /** n samples at one damping, equal to n calls of process; the states stay in registers. */
    void processBlock (const float* input, float damping, DenseOutput* output, int n) noexcept;
    /** n samples, each at the damping the clash set after the sample before: equal to n calls of
        process, each followed by clash.follow (its sum). */
    void processClashing (const float* input, DenseClash& clash, DenseOutput* output, int n) noexcept;
    /** Whether the ring has fallen below about -90 dB with no input for longer than the longest
        line, so silent input keeps it silent. */
    bool hasDiedAway() const noexcept;
    /** n silent samples of a ring that has died away: the lines stand still, the slow wander
        moves on as processBlock would move it, so the next stroke meets the same coefficients. */
    void idle (int n) noexcept;
    float energy() const noexcept { return smoothedEnergy; }
    /** How long a sample stays in the lines at most before it is read out: the longest line. */
    unsigned holdSamples() const noexcept { return *std::max_element (delays.begin(), delays.end()); }

    /** Chooses the compiled line loop; an unavailable path falls back to baseline. The default is
        the fastest this processor runs. The paths differ only by rounding. */
    void setKernelPath (dsp::modal::KernelPath path) noexcept;
    dsp::modal::KernelPath getKernelPath() const noexcept { return kernelPath; }

    /** The line loops compiled: the vector path runs sixteen lines to a vector where the
        processor has AVX-512, else eight. */
    enum class LineLoop
    {
        baseline,
        eightWide, ///< AVX2 with FMA
        sixteenWide ///< AVX-512
    };
    static bool isAvailable (LineLoop loop) noexcept;
    /** Pins the line loop, for tests and benchmarks; an unavailable loop falls back to baseline. */
    void setLineLoop (LineLoop loop) noexcept;
    LineLoop getLineLoop() const noexcept { return lineLoop; }

    unsigned delayOf (int line) const noexcept { return delays[static_cast<std::size_t> (line)]; }
    float inputGainOf (int line) const noexcept { return inputGains[static_cast<std::size_t> (line)]; }

private:
    using Kernel = void (*) (DenseResonator&, const float* input, float feedback, DenseClash* clash,
                             DenseOutput* output, int n) noexcept;
    static void runBaseline (DenseResonator&, const float* input, float feedback, DenseClash* clash,
                             DenseOutput* output, int n) noexcept;
    static void runAvx2Fma (DenseResonator&, const float* input, float feedback, DenseClash* clash, DenseOutput* output,
                            int n) noexcept;
    static void runAvx512 (DenseResonator&, const float* input, float feedback, DenseClash* clash, DenseOutput* output,
                           int n) noexcept;
    template <bool clashing>
    static void runSixteen (DenseResonator&, const float* input, float feedback, DenseClash* clash, DenseOutput* output,
                            int n) noexcept;
    static bool hasWideVectors() noexcept;
    template <bool clashing>
    static void runLines (DenseResonator&, const float* input, float feedback, DenseClash* clash, DenseOutput* output,
                          int n) noexcept;
    void run (const float* input, float damping, DenseClash* clash, DenseOutput* output, int n) noexcept;
    static float feedbackFor (float damping) noexcept
    {
        return damping < 0.0f ? 1.0f : (damping > 0.5f ? 0.5f : 1.0f - damping);
    }

    void designLossFilters() noexcept;
    void clearStates() noexcept;
    /** Zeroes count sample positions of every line, from position first on, wrapping. */
    void clearPositions (unsigned first, unsigned count) noexcept;
    void wanderStep() noexcept;
    float random() noexcept;

    static constexpr int lines = 16;
    using Lanes = std::array<float, lines>;

    double sampleRate = 48000.0;
    std::vector<float> memory;
    unsigned lineLength = 0;
    unsigned writePosition = 0;
    unsigned staleCount = 0; ///< positions from writePosition on that silence left uncleared
    std::array<unsigned, lines> delays {};
    Lanes inputGains {}, tapGainsA {}, tapGainsB {}, allpassOffsets {}, allpassState {};
    Lanes shelfB0 {}, shelfB1 {}, shelfInput {}, shelfOutput {};
    float shelfPole = 0.0f;
    Lanes lowpassCoefficients {}, lowpassState {};
    Lanes wanderRe {}, wanderIm {}, wanderCos {}, wanderSin {}, wander {};
    float wanderDepth = 0.0f;
    int wanderCountdown = 0;
    Lanes followerState {};
    float followerCoefficient = 0.2f;
    float saturationInverse = 1.6f;
    double highT60 = 0.25;
    float nonlinearity = 0.0f;
    double lowT60 = 4.0, midT60 = 1.5, crossoverHz = 2500.0;
    float smoothedEnergy = 0.0f;
    unsigned samplesSinceInput = 1u << 30; ///< capped far above any line length
    std::uint32_t seed = 1;
    std::uint32_t randomState = 0x2545F491u;
    RandomStart randomStart;
    dsp::modal::KernelPath kernelPath = dsp::modal::KernelPath::baseline;
    LineLoop lineLoop = LineLoop::baseline;
    Kernel kernel = runBaseline;

public:
    DenseResonator() noexcept { setKernelPath (dsp::modal::detail::bestAvailablePath()); }
};
} // namespace nq::drums
