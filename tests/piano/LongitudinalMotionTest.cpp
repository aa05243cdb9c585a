/*
 * Checks that rendering the longitudinal motion of several keys in one call gives what rendering
 * each key alone gives, and that a key at rest with quiet strings can be skipped. Two identical
 * sets of keys get the same synthetic string signal; one goes through add key by key, the other
 * through addTogether, and the outputs are compared. The kernel path is a global choice, so the
 * test switches it for each case and puts the detected one back at the end.
 */
#include "nq/piano/engine/ChorusKernels.h"
#include "nq/piano/engine/LongitudinalMotion.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

using namespace nq::piano;

namespace
{
/** Keys of several registers, each with its own loud partial sum, so every motion has work. */
struct Keys
{
    // The count must not exceed maxTogether, the size of both arrays.
    explicit Keys (std::size_t count)
    {
        const auto& design = scaleDesign (ModelKind::ConcertGrand);
        for (std::size_t q = 0; q < count; ++q)
        {
            // Notes lie nine semitones apart: 24, 33, 42 and so on up to 87 for the eighth key.
            motions[q].configure (computeNote (design, 24 + 9 * (int)q, 440.0), 0.05, 1.0 / 48000.0);
            phase[q] = 0.3 * (double)q;
        }
    }

    /** The next n samples of key q's strings. */
    void strings (std::size_t q, float* out, std::size_t n)
    {
        // The phase carries on from call to call, so blocks join without a jump, and each key runs
        // at its own rate so that a mix-up of lanes would show.
        for (std::size_t s = 0; s < n; ++s, phase[q] += 0.031 * (double)(q + 1))
            out[s] = (float)(800.0 * std::sin (phase[q]) + 300.0 * std::sin (3.7 * phase[q]));
    }

    std::array<LongitudinalMotion, LongitudinalMotion::maxTogether> motions;
    std::array<double, LongitudinalMotion::maxTogether> phase {};
};
} // namespace

// Keys run together, one to a lane, must each give what they give alone: to the bit on the baseline path,
// to float rounding where the vector build fuses its multiply-adds; for any count of keys and block length.
TEST (LongitudinalMotion, KeysTogetherGiveWhatEachGivesAlone)
{
    const auto detected = detectedKernelPath();
    for (const auto path : { KernelPath::baseline, detected })
        for (const std::size_t count : { std::size_t { 1 }, std::size_t { 5 }, std::size_t { 8 } })
            for (const std::size_t n : { std::size_t { 256 }, std::size_t { 37 } })
            {
                useKernelPath (path);
                // Both sets start from equal phases and states, so any difference comes from the
                // way they are rendered.
                Keys alone (count), together (count);
                double difference = 0.0, power = 0.0, moved = 0.0;
                // State carries over through all 40 blocks, so an error in it would show in later
                // ones.
                for (int block = 0; block < 40; ++block)
                {
                    std::array<std::vector<float>, LongitudinalMotion::maxTogether> a, b;
                    LongitudinalMotion* motions[LongitudinalMotion::maxTogether];
                    float* outs[LongitudinalMotion::maxTogether];
                    for (std::size_t q = 0; q < count; ++q)
                    {
                        a[q].resize (n);
                        b[q].resize (n);
                        alone.strings (q, a[q].data(), n);
                        together.strings (q, b[q].data(), n);
                        // add works in place, so a copy of the input is needed to measure what it
                        // contributed. Without that sum being above zero, the comparison could
                        // pass with motions that do nothing.
                        const auto dry = a[q];
                        alone.motions[q].add (a[q]);
                        for (std::size_t s = 0; s < n; ++s)
                            moved += std::abs (a[q][s] - dry[s]);
                        ASSERT_TRUE (together.motions[q].needsBlock (b[q]));
                        motions[q] = &together.motions[q];
                        outs[q] = b[q].data();
                    }
                    // Called once every key's pointers are gathered; it adds to each key's own
                    // buffer in place.
                    LongitudinalMotion::addTogether (motions, outs, count, n);
                    for (std::size_t q = 0; q < count; ++q)
                        for (std::size_t s = 0; s < n; ++s)
                        {
                            if (path == KernelPath::baseline)
                            {
                                ASSERT_EQ (b[q][s], a[q][s])
                                    << count << " keys, block " << block << ", key " << q << ", sample " << s;
                            }
                            difference += (b[q][s] - a[q][s]) * (double)(b[q][s] - a[q][s]);
                            power += a[q][s] * (double)a[q][s];
                        }
                }
                ASSERT_GT (moved, 0.0);
                // The limit is on energy relative to the signal: 1e-10 in power is about 1e-5 in
                // amplitude.
                EXPECT_LT (difference, 1e-10 * power) << count << " keys, n " << n;
            }
    useKernelPath (detected);
}

TEST (LongitudinalMotion, AQuietBlockAtRestNeedsNoRender)
{
    LongitudinalMotion motion;
    motion.configure (computeNote (scaleDesign (ModelKind::SmallGrand), 60, 440.0), 0.05, 1.0 / 48000.0);
    std::vector<float> quiet (256, 1e-6f), loud (256, 1e4f);
    EXPECT_FALSE (motion.needsBlock (quiet));
    EXPECT_TRUE (motion.needsBlock (loud));
    motion.add (loud);
    // Ringing, the resonances need the block even when the strings fall quiet.
    EXPECT_TRUE (motion.needsBlock (quiet));
    // Clearing drops the ringing, so the same quiet block can be skipped again.
    motion.clear();
    EXPECT_FALSE (motion.needsBlock (quiet));
}
