/*
 * Adds one voice to a mix on each kernel path the machine offers and compares the result, bit for
 * bit, with a plain loop over the samples. The voice and the starting mix change from sample to
 * sample, so a value written to the wrong place shows. A forced path stays in force after the
 * call, so each test notes the active one first and puts it back at the end.
 */
#include "nq/wave/engine/UnisonKernel.h"
#include "nq/wave/engine/VoiceMix.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace
{
using namespace nq::wave::engine;

constexpr std::size_t chunk = 32;

struct Mix
{
    std::array<float, chunk> left {}, right {};
};

struct Voice
{
    std::array<float, chunk> outputLeft {}, outputRight {}, amplitude {};
};

/** A voice whose output and gain move, over a mix that already holds other voices. */
Voice movingVoice()
{
    Voice v;
    for (std::size_t j = 0; j < chunk; ++j)
    {
        const auto x = static_cast<float> (j);
        v.outputLeft[j] = 3.1f * std::sin (0.37f * x);
        v.outputRight[j] = -2.3f * std::cos (0.11f * x);
        v.amplitude[j] = 0.07f + 0.0131f * x;
    }
    return v;
}

Mix startingMix()
{
    Mix m;
    for (std::size_t j = 0; j < chunk; ++j)
    {
        m.left[j] = 0.3f * std::cos (0.23f * static_cast<float> (j));
        m.right[j] = 0.1f - 0.01f * static_cast<float> (j);
    }
    return m;
}

// The job only points into the voice and the mix, so both must outlive the call and the length
// must not exceed 32. False means that the voice was refused.
bool add (KernelPath path, const Voice& v, Mix& m, std::size_t length)
{
    EXPECT_TRUE (forceKernelPath (path));
    VoiceMixJob job;
    job.outputLeft = v.outputLeft.data();
    job.outputRight = v.outputRight.data();
    job.amplitude = v.amplitude.data();
    job.left = m.left.data();
    job.right = m.right.data();
    job.length = length;
    return addVoiceToMix (job);
}

// The baseline is always in the list, so the tests still check something on a machine without
// AVX2.
std::vector<KernelPath> paths()
{
    std::vector<KernelPath> list { KernelPath::baseline };
    if (kernelPathAvailable (KernelPath::avx2))
        list.push_back (KernelPath::avx2);
    return list;
}

TEST (VoiceMix, AddsEachSampleAsTheSampleLoopRoundsItOnBothBuilds)
{
    const auto original = activeKernelPath();
    const Voice v = movingVoice();
    for (const auto path : paths())
        for (const std::size_t length : { 32u, 13u, 8u, 7u, 1u })
        {
            // The lengths cover full vectors of eight floats, a vector with a remainder (13 is 8 +
            // 5) and remainders alone.
            Mix m = startingMix();
            const Mix before = m;
            ASSERT_TRUE (add (path, v, m, length));
            for (std::size_t j = 0; j < chunk; ++j)
            {
                // A product and a sum, each rounded on its own; past the length nothing moves.
                const float left = j < length ? before.left[j] + v.outputLeft[j] * v.amplitude[j] : before.left[j];
                const float right = j < length ? before.right[j] + v.outputRight[j] * v.amplitude[j] : before.right[j];
                EXPECT_EQ (m.left[j], left) << j << " of " << length;
                EXPECT_EQ (m.right[j], right) << j << " of " << length;
            }
        }
    forceKernelPath (original);
}

TEST (VoiceMix, AnOutputThatIsNoSoundLeavesTheMixAsItWas)
{
    struct Fault
    {
        const char* name;
        std::size_t at;
        bool right;
        float value;
    };
    const Fault faults[] = {
        { "not a number first", 0, false, std::numeric_limits<float>::quiet_NaN() },
        { "infinity in the right channel", 9, true, std::numeric_limits<float>::infinity() },
        { "beyond 250 V in the last sample", 31, false, -250.5f },
        { "beyond 250 V past the vectors", 12, true, 251.0f },
    };
    const auto original = activeKernelPath();
    for (const auto path : paths())
        for (const auto& f : faults)
        {
            Voice v = movingVoice();
            (f.right ? v.outputRight : v.outputLeft)[f.at] = f.value;
            Mix m = startingMix();
            const Mix before = m;
            // A fault below index 13 runs with length 13, which puts index 12 in the remainder
            // after one vector of eight; the fault at 31 needs the full chunk.
            EXPECT_FALSE (add (path, v, m, f.at < 13 ? 13 : chunk)) << f.name;
            // Nothing may be added before the whole chunk is checked: a fault at 31 must leave
            // samples 0 to 30 alone, and a fault in one channel holds back both.
            EXPECT_EQ (m.left, before.left) << f.name;
            EXPECT_EQ (m.right, before.right) << f.name;
        }
    // 250 V itself is still sound.
    Voice v = movingVoice();
    v.outputLeft[5] = -250.0f;
    Mix m = startingMix();
    for (const auto path : paths())
        EXPECT_TRUE (add (path, v, m, chunk));
    forceKernelPath (original);
}
} // namespace
