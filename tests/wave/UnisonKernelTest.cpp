/*
 * Checks that the AVX2 build of the unison renderer agrees with the baseline build for a single
 * voice. The same three consecutive chunks are rendered on each build, with position, gain and
 * phase carried from chunk to chunk, and the outputs and final phase are compared. Forcing a
 * kernel path affects the whole process, so the test restores the earlier one when it is done.
 */
#include "nq/wave/engine/FactoryWavetables.h"
#include "nq/wave/engine/UnisonKernel.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
using namespace nq::wave;
using engine::KernelPath;

struct Run
{
    std::vector<float> left, right;
    std::uint32_t phase = 0;
};

/** Three chunks of one oscillator voice, a still position, on the given build. */
Run render (KernelPath path, int length, bool accumulate, float positionStep)
{
    EXPECT_TRUE (engine::forceKernelPath (path));
    const auto& table = engine::factoryWavetables()[2];
    // Only the first entry matters, since the job asks for one voice. The array lives outside the
    // chunk loop, so the phase continues from one chunk to the next.
    std::array<std::uint32_t, 8> phases { 0xF0000000u };
    const std::array<std::uint32_t, 8> increments { 0x0123457u };
    const std::array<float, 8> gainsLeft { 0.7f }, gainsRight { 0.4f };
    Run run;
    float position = 0.45f, gain = 0.3f;
    for (int chunk = 0; chunk < 3; ++chunk)
    {
        // Different nonzero fills for left and right show whether the kernel adds to the buffer or
        // overwrites it.
        std::vector<float> left (static_cast<std::size_t> (length), 0.25f),
            right (static_cast<std::size_t> (length), -0.5f);
        engine::UnisonJob job;
        job.samples = table.samples.data();
        job.frameCount = table.frameCount;
        job.level = 3;
        job.position = position;
        job.positionStep = positionStep;
        job.gain = gain;
        job.gainStep = 0.01f;
        job.voices = 1;
        job.phases = phases.data();
        job.increments = increments.data();
        job.gainsLeft = gainsLeft.data();
        job.gainsRight = gainsRight.data();
        job.outLeft = left.data();
        job.outRight = right.data();
        job.length = length;
        job.accumulate = accumulate;
        engine::renderUnison (job);
        // Moves on to where the ramps ended. With length 32 and step 0.001 the chunks start at
        // positions 0.45, 0.482 and 0.514.
        position += positionStep * static_cast<float> (length);
        gain += 0.01f * static_cast<float> (length);
        run.left.insert (run.left.end(), left.begin(), left.end());
        run.right.insert (run.right.end(), right.begin(), right.end());
    }
    run.phase = phases[0];
    return run;
}

TEST (UnisonKernel, OneVoiceMatchesTheBaselineWhetherWritingOrAdding)
{
    if (!engine::kernelPathAvailable (KernelPath::avx2))
        GTEST_SKIP() << "no AVX2 here";
    const auto original = engine::activeKernelPath();
    // Lengths around the eight-sample steps; a still position and a moving one.
    for (const int length : { 1, 7, 8, 13, 32 })
        for (const bool accumulate : { false, true })
            for (const float positionStep : { 0.0f, 0.001f })
            {
                SCOPED_TRACE (testing::Message() << "length " << length << (accumulate ? " adding" : " writing")
                                                 << " step " << positionStep);
                const auto base = render (KernelPath::baseline, length, accumulate, positionStep);
                const auto fast = render (KernelPath::avx2, length, accumulate, positionStep);
                // Phases are integers, so they must match exactly.
                EXPECT_EQ (fast.phase, base.phase);
                ASSERT_EQ (fast.left.size(), base.left.size());
                float peak = 0.0f;
                for (std::size_t i = 0; i < base.left.size(); ++i)
                {
                    // The builds differ only in fused roundings.
                    EXPECT_NEAR (fast.left[i], base.left[i], 1e-6f) << i;
                    EXPECT_NEAR (fast.right[i], base.right[i], 1e-6f) << i;
                    // Takes off the 0.25 fill when adding, so that the peak measures the voice
                    // alone and a kernel that renders nothing fails below.
                    peak = std::max (peak, std::abs (base.left[i] - (accumulate ? 0.25f : 0.0f)));
                }
                EXPECT_GT (peak, 0.01f);
            }
    engine::forceKernelPath (original);
}
} // namespace
