/*
 * Compares the vectorised control curves with plain scalar formulas, on the baseline build and,
 * where the processor has it, the AVX2 one. A job struct carries raw pointers to input and output
 * arrays owned by the test, which must stay alive until the call returns. The chosen kernel path
 * is global state, so each test remembers the active path and puts it back at the end.
 */
#include "nq/wave/circuit/OtaCascadeComponents.h"
#include "nq/wave/engine/ControlCurves.h"
#include "nq/wave/engine/UnisonKernel.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
using namespace nq::wave::engine;

// Receives the five output curves. The arrays have room for the longest chunk, so a chunk's length
// must not exceed maxChunk.
struct Curves
{
    std::array<float, curves::maxChunk> cutoffBias {}, resonanceBias {}, inputLeft {}, inputRight {}, amplitude {};
};

/** One chunk of a voice whose ramps, envelopes and sources all move, on the given build. */
Curves run (KernelPath path, std::size_t length)
{
    EXPECT_TRUE (forceKernelPath (path));
    std::array<float, curves::maxChunk> cutoffs {}, resonances {}, levels1 {}, levels2 {}, left {}, right {};
    for (std::size_t j = 0; j < curves::maxChunk; ++j)
    {
        const auto x = static_cast<float> (j);
        cutoffs[j] = 800.0f + 13.7f * x;
        resonances[j] = 0.3f + 0.011f * x;
        levels1[j] = 0.9f - 0.017f * x;
        levels2[j] = 0.1f + 0.023f * x;
        left[j] = std::sin (0.3f * x);
        right[j] = std::cos (0.7f * x);
    }
    Curves out;
    curves::BiasJob job;
    job.cutoffs = cutoffs.data();
    job.resonances = resonances.data();
    job.levels1 = levels1.data();
    job.levels2 = levels2.data();
    job.left = left.data();
    job.right = right.data();
    // These pairs are ramps, given as a start value and a step per sample.
    job.octaves = { 0.37f, -0.0173f };
    job.resonance = { 0.05f, 0.0031f };
    job.gain = { 0.71f, 0.0093f };
    job.drive = { 1.3f, -0.0117f };
    job.keyOffset = 0.29f;
    job.envelopeAmount = 2.7f;
    job.velocityFactor = 0.17f;
    job.ampsPerLoopGain = 1.1e-4;
    job.cutoffBias = out.cutoffBias.data();
    job.resonanceBias = out.resonanceBias.data();
    job.inputLeft = out.inputLeft.data();
    job.inputRight = out.inputRight.data();
    job.amplitude = out.amplitude.data();
    job.length = length;
    curves::biasCurves (job);

    // The ramps as a sample-by-sample loop rounds them, each product and sum on its own.
    for (std::size_t j = 0; j < length; ++j)
    {
        // A ramp has already moved one step at the first sample: for j = 0 the drive is 1.3 -
        // 0.0117 = 1.2883.
        const auto steps = static_cast<float> (j + 1);
        // The exact comparisons below hold only if product and sum round separately; a fused
        // multiply-add rounds once and can differ in the last bit.
        const float drive = 1.3f + steps * -0.0117f;
        EXPECT_EQ (out.inputLeft[j], left[j] * drive * 5.0f) << j;
        EXPECT_EQ (out.inputRight[j], right[j] * drive * 5.0f) << j;
        EXPECT_EQ (out.amplitude[j], levels1[j] * 0.17f * (0.71f + steps * 0.0093f)) << j;
        const float amount = resonances[j] + (0.05f + steps * 0.0031f);
        EXPECT_EQ (out.resonanceBias[j], static_cast<float> (4.6f * amount * 1.1e-4f)) << j;
        // For j = 0 this is 0.3527 + 0.29 + 0.1 * 2.7 = 0.9127 octaves, which lifts the 800 Hz
        // cutoff to about 1506 Hz.
        const float octaves = (0.37f + steps * -0.0173f) + 0.29f + levels2[j] * 2.7f;
        const double amps = cutoffs[j] * std::exp2 (static_cast<double> (octaves)) *
                            nq::wave::circuit::OtaCascadeCalibration::ampsPerHertz;
        // The cutoff goes through an exponential and is the one curve compared with a tolerance,
        // two millionths of its value.
        EXPECT_NEAR (out.cutoffBias[j], amps, 2.0e-6 * amps) << j;
    }
    return out;
}

TEST (ControlCurves, RampsRoundAsTheSampleLoopDoesOnBothBuilds)
{
    const auto original = activeKernelPath();
    // The lengths cover whole groups of eight floats, a group with a remainder (13 = 8 + 5) and a
    // lone sample.
    for (const std::size_t length : { 32u, 8u, 13u, 1u })
    {
        run (KernelPath::baseline, length);
        if (kernelPathAvailable (KernelPath::avx2))
            run (KernelPath::avx2, length);
    }
    forceKernelPath (original);
}

TEST (ControlCurves, DecayAndReleaseLevelsRoundAsTheSampleLoopDoesOnBothBuilds)
{
    curves::EnvelopePowers powers;
    powers.set (0.99931f, 0.99874f);
    const auto original = activeKernelPath();
    std::vector<KernelPath> paths { KernelPath::baseline };
    if (kernelPathAvailable (KernelPath::avx2))
        paths.push_back (KernelPath::avx2);
    for (const auto path : paths)
        for (const bool decay : { true, false })
            for (const std::size_t length : { 32u, 13u, 8u, 3u, 1u })
            {
                ASSERT_TRUE (forceKernelPath (path));
                std::array<float, curves::maxChunk> out {};
                // Expected levels are positive, so -1 marks untouched entries. The check runs to
                // maxChunk and thereby catches writes past the length: with length 3, entries from
                // 3 on must still be -1.
                out.fill (-1.0f);
                curves::PowerJob job;
                job.powers = decay ? powers.decay.data() : powers.release.data();
                // A decay starts 0.3 above a floor of 0.7 and falls from 1.0 towards 0.7. A
                // release falls from 0.7 towards zero; its job carries the floor too, but
                // withFloor is false and the expected value leaves it out.
                job.from = decay ? 0.2999999940395355 : 0.6999999880790710;
                job.floor = 0.699999988079071;
                job.withFloor = decay;
                job.out = out.data();
                job.length = length;
                curves::powerLevels (job);
                for (std::size_t j = 0; j < curves::maxChunk; ++j)
                {
                    // The envelope's own sample loop: a product and, for a decay, a sum, each rounded in double.
                    const float expected = j >= length ? -1.0f
                                           : decay     ? static_cast<float> (job.from * powers.decay[j] + job.floor)
                                                       : static_cast<float> (job.from * powers.release[j]);
                    EXPECT_EQ (out[j], expected) << j << " of " << length << (decay ? " decaying" : " releasing");
                }
            }
    forceKernelPath (original);
}
} // namespace
