/*
 * Holds the different ways of running one resonator against each other. Vector loops must match
 * the baseline within rounding, while clashing in blocks must equal clashing sample by sample and
 * a silenced resonator must equal a reset one, both exactly. Idling must keep step with running on
 * silence. Each comparison gives both resonators the same spec, seed and input, so a difference
 * can only come from the path under test. The last test covers the choice of loop through the
 * environment.
 */
#include "nq/drums/model/DenseResonator.h"
#include "nq/dsp/core/VectorWidth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>
#include "nq/dsp/generators/Lcg32.h"

namespace
{
using namespace nq::drums;
using nq::dsp::modal::KernelPath;

/** A resonator at 48 kHz with its lines filled with noise, ready to ring. */
void startRinging (DenseResonator& resonator, double totalDelay, double nonlinearity, std::uint32_t seed)
{
    // The second argument is larger than any total delay the tests configure, the longest being
    // 0.19.
    resonator.prepare (48000.0, 0.2);
    DenseSpec spec;
    spec.totalDelay = totalDelay;
    spec.nonlinearity = nonlinearity;
    spec.allpassSpread = 0.3;
    spec.wanderDepth = 0.05;
    // Two resonators started with the same arguments have to begin in the same state, or none of
    // the comparisons would hold.
    spec.seed = seed;
    resonator.configure (spec);
    resonator.randomiseInput (0.5f);
}

std::vector<float> ring (KernelPath path, double nonlinearity)
{
    DenseResonator resonator;
    resonator.setKernelPath (path);
    // Read back so that a path that was not taken shows up here; otherwise the baseline could be
    // compared with itself and pass.
    EXPECT_EQ (resonator.getKernelPath(), path);
    startRinging (resonator, 0.08, nonlinearity, 7);
    std::vector<float> out;
    std::uint32_t noise = 1;
    for (int k = 0; k < 48000; ++k)
    {
        noise = nq::dsp::generators::Lcg32::advance (noise);
        // The noise lasts 480 samples, 10 ms. Scaling by 2^-32 maps the 32-bit state to 0 to 1,
        // and the offset centres it: 0x80000000 becomes 0.5 - 0.5 = 0.
        const float input = k < 480 ? static_cast<float> (noise) * 0x1.0p-32f - 0.5f : 0.0f;
        // Damping sets in after sample 40000, so the last sixth of the second also runs the damped
        // case.
        const auto o = resonator.process (input, k > 40000 ? 0.2f : 0.0f);
        // The three outputs get different weights, so an error in either tap shows in the mix and
        // two swapped taps do not cancel out.
        out.push_back (o.sum + 0.5f * o.tapA - 0.25f * o.tapB);
    }
    return out;
}

/** Fused multiply-adds round differently: the first 0.2 s agree to 1e-4 of the peak, the whole
    ring in energy to 1 %, and every sample is finite. */
void expectRingsAlike (const std::vector<float>& baseline, const std::vector<float>& vector)
{
    // The loop below indexes both lists by the baseline's length. A failed assertion leaves only
    // this helper; the calling test goes on.
    ASSERT_EQ (vector.size(), baseline.size());
    float peak = 0.0f, difference = 0.0f;
    double energyA = 0.0, energyB = 0.0;
    for (std::size_t k = 0; k < baseline.size(); ++k)
    {
        ASSERT_TRUE (std::isfinite (vector[k])) << k;
        peak = std::max (peak, std::abs (baseline[k]));
        // 9600 samples are the first 0.2 s at 48 kHz. Past them small rounding differences have
        // had time to grow in the feedback, so only the energy is compared.
        if (k < 9600)
            difference = std::max (difference, std::abs (baseline[k] - vector[k]));
        energyA += static_cast<double> (baseline[k]) * baseline[k];
        energyB += static_cast<double> (vector[k]) * vector[k];
    }
    // A ring that is almost silent would leave nothing to compare, and an energy of zero would
    // make the ratio below meaningless.
    ASSERT_GT (peak, 1.0e-3f);
    EXPECT_LT (difference, 1.0e-4f * peak);
    EXPECT_NEAR (energyB / energyA, 1.0, 0.01);
}

TEST (DenseResonator, VectorAndBaselineLoopsRingAlikeWithinRounding)
{
    if (!nq::dsp::modal::detail::isAvailable (KernelPath::avx2Fma))
        GTEST_SKIP() << "this processor has no AVX2 with FMA";

    // Run once linear and once with strong nonlinearity, as the latter adds work to the loop.
    for (const double nonlinearity : { 0.0, 0.8 })
    {
        const auto baseline = ring (KernelPath::baseline, nonlinearity);
        const auto vector = ring (KernelPath::avx2Fma, nonlinearity);
        SCOPED_TRACE (testing::Message() << "nonlinearity " << nonlinearity);
        expectRingsAlike (baseline, vector);
    }
}
} // namespace

/** A ring in 32-sample chunks, as the cymbals render, on one line loop: plain, or with a
    hi-hat's clash damping it. */
std::vector<float> ringInChunks (DenseResonator::LineLoop loop, double nonlinearity, bool clashing)
{
    DenseResonator resonator;
    resonator.setLineLoop (loop);
    EXPECT_EQ (resonator.getLineLoop(), loop);
    startRinging (resonator, 0.05, nonlinearity, 11);
    DenseClash clash;
    clash.coefficient = 0.999f;
    clash.threshold = 0.02f;
    std::vector<float> input (32), out;
    std::vector<DenseOutput> chunk (32);
    std::uint32_t noise = 3;
    // The ring is 750 chunks, half a second, with noise in the first 30 chunks.
    for (int k = 0; k < 24000; k += 32)
    {
        for (auto& x : input)
        {
            noise = nq::dsp::generators::Lcg32::advance (noise);
            // Here the scale is 2^-31, so the noise spans -1 to 1, twice the range used for the
            // sample-by-sample ring.
            x = k < 960 ? static_cast<float> (noise) * 0x1.0p-31f - 1.0f : 0.0f;
        }
        // When clashing, the damping comes from the clash state, which carries over from chunk to
        // chunk. Otherwise it is a fixed value per chunk: k is the chunk's first sample, so
        // damping begins with the chunk at 20032.
        if (clashing)
            resonator.processClashing (input.data(), clash, chunk.data(), 32);
        else
            resonator.processBlock (input.data(), k > 20000 ? 0.3f : 0.0f, chunk.data(), 32);
        for (const auto& o : chunk)
            out.push_back (o.sum + 0.5f * o.tapA - 0.25f * o.tapB);
    }
    return out;
}

TEST (DenseResonator, EveryLineLoopRingsAsTheBaselineInChunksWithinRounding)
{
    using Loop = DenseResonator::LineLoop;
    int compared = 0;
    for (const Loop loop : { Loop::eightWide, Loop::sixteenWide })
    {
        // A loop the processor lacks is passed over rather than failing the test. The test counts
        // as skipped only if no loop at all was compared, so a processor with just the eight-wide
        // loop still checks that one.
        if (!DenseResonator::isAvailable (loop))
            continue;
        for (const bool clashing : { false, true })
            for (const double nonlinearity : { 0.0, 0.8 })
            {
                SCOPED_TRACE (testing::Message() << "loop " << static_cast<int> (loop) << " clashing " << clashing
                                                 << " nonlinearity " << nonlinearity);
                const auto baseline = ringInChunks (Loop::baseline, nonlinearity, clashing);
                const auto vector = ringInChunks (loop, nonlinearity, clashing);
                expectRingsAlike (baseline, vector);
                ++compared;
            }
    }
    if (compared == 0)
        GTEST_SKIP() << "this processor has no vector line loop";
}

TEST (DenseResonator, DiesAwayOnlyAfterItsLinesHaveSpokenAndIdlesInStep)
{
    auto make = []
    {
        DenseResonator resonator;
        resonator.prepare (48000.0, 0.2);
        DenseSpec spec;
        spec.totalDelay = 0.16; // lines of about 10 ms: a short stroke is over before they answer
        spec.lowT60 = spec.midT60 = 0.3;
        spec.highT60 = 0.1;
        spec.wanderDepth = 0.3;
        spec.seed = 3;
        resonator.configure (spec);
        return resonator;
    };
    DenseResonator ringing = make(), idling = make();
    std::vector<float> input (32, 0.0f);
    std::vector<DenseOutput> out (32), idleOut (32);
    // A resonator that has never been struck counts as died away.
    EXPECT_TRUE (ringing.hasDiedAway());
    input[0] = 1.0f;
    // Both get the same stroke and the same silence until the ring has died away, so they enter
    // the idling part in equal states. Their outputs are not needed yet and share one buffer.
    for (auto* r : { &ringing, &idling })
        r->processBlock (input.data(), -1.0f, out.data(), 32);
    std::fill (input.begin(), input.end(), 0.0f);
    // The stroke has not reached any output yet, but the ring is on its way.
    EXPECT_FALSE (ringing.hasDiedAway());

    int blocks = 0;
    // The limit of 3000 blocks is 2 s, far beyond the 0.3 s decay times, and only keeps a ring
    // that never dies from looping forever.
    for (; blocks < 3000 && !ringing.hasDiedAway(); ++blocks)
        for (auto* r : { &ringing, &idling })
            r->processBlock (input.data(), -1.0f, out.data(), 32);
    ASSERT_TRUE (ringing.hasDiedAway());
    EXPECT_GT (blocks, 10);

    // One keeps running on silence, the other idles; a second stroke then sounds alike, its
    // coefficients' wander having moved on in both.
    for (int b = 0; b < 500; ++b)
    {
        ringing.processBlock (input.data(), -1.0f, out.data(), 32);
        // The idle call must cover as many samples as the block beside it: 500 times 32 on either
        // side, a third of a second of wander.
        idling.idle (32);
    }
    double power = 0.0, difference = 0.0;
    for (int b = 0; b < 100; ++b)
    {
        input[0] = b == 0 ? 1.0f : 0.0f;
        ringing.processBlock (input.data(), -1.0f, out.data(), 32);
        idling.processBlock (input.data(), -1.0f, idleOut.data(), 32);
        for (int k = 0; k < 32; ++k)
        {
            power +=
                static_cast<double> (out[static_cast<std::size_t> (k)].sum) * out[static_cast<std::size_t> (k)].sum;
            const double d = out[static_cast<std::size_t> (k)].sum - idleOut[static_cast<std::size_t> (k)].sum;
            difference += d * d;
        }
    }
    // Guards the division below: a second stroke that made no sound would prove nothing.
    ASSERT_GT (power, 1e-6);
    // At -60 dB the difference holds less than a millionth of the stroke's energy. It need not be
    // zero, since the running resonator still carries the faint rest of its first ring.
    EXPECT_LT (10.0 * std::log10 (difference / power), -60.0);
}

TEST (DenseResonator, ASilencedRingAnswersItsNextStrokeAsAResetOneAlsoWithLongerLines)
{
    // Silencing clears only what the lines can still read; the rest must never be heard, not even
    // once a configure lengthens the lines, and ringing on overwrites it.
    for (const auto loop : { DenseResonator::LineLoop::baseline, DenseResonator::LineLoop::eightWide })
        for (const double nextDelay : { 0.02, 0.19 })
            for (const int ringOn : { 0, 40 })
            {
                SCOPED_TRACE (testing::Message() << static_cast<int> (loop) << " " << nextDelay << " " << ringOn);
                DenseResonator silenced, cleared;
                std::vector<float> input (32, 0.0f);
                std::vector<DenseOutput> out (32), expected (32);
                for (auto* r : { &silenced, &cleared })
                {
                    startRinging (*r, 0.02, 0.5, 7);
                    r->setLineLoop (loop);
                    // Blocks long enough to fill every position of the lines.
                    for (int b = 0; b < 400; ++b)
                    {
                        input[0] = b % 50 == 0 ? 1.0f : 0.0f;
                        r->processBlock (input.data(), 0.0f, out.data(), 32);
                    }
                }
                // From here the two differ only in how they were quietened; everything after is
                // done to both alike.
                silenced.silence();
                cleared.reset();
                // A stroke between the silence and the configure: what it wrote is live.
                for (int b = 0; b < ringOn; ++b)
                {
                    input[0] = b == 0 ? 1.0f : 0.0f;
                    for (auto* r : { &silenced, &cleared })
                        r->processBlock (input.data(), 0.0f, out.data(), 32);
                }
                DenseSpec longer;
                // The first delay repeats the one already set, and the second, 0.19, stretches the
                // lines over positions that were out of reach when the ring was silenced.
                longer.totalDelay = nextDelay;
                longer.nonlinearity = 0.5;
                longer.seed = 7;
                for (auto* r : { &silenced, &cleared })
                    r->configure (longer);
                for (int b = 0; b < 200; ++b)
                {
                    input[0] = b == 0 ? 1.0f : 0.0f;
                    silenced.processBlock (input.data(), 0.0f, out.data(), 32);
                    cleared.processBlock (input.data(), 0.0f, expected.data(), 32);
                    for (int k = 0; k < 32; ++k)
                        ASSERT_EQ (out[static_cast<std::size_t> (k)].sum, expected[static_cast<std::size_t> (k)].sum)
                            << "block " << b << ", sample " << k;
                }
            }
}

namespace
{
TEST (DenseResonator, ClashingBlocksRingAsSampleBySampleDamping)
{
    // A hi-hat's clash sets each sample's damping from the ring before it: the block loop must
    // give exactly what one call per sample gives, across wander steps and odd block lengths.
    for (const KernelPath path : { KernelPath::baseline, KernelPath::avx2Fma })
    {
        if (!nq::dsp::modal::detail::isAvailable (path))
            continue;
        SCOPED_TRACE (static_cast<int> (path));
        DenseResonator block, single;
        DenseClash blockClash, singleClash;
        for (auto* r : { &block, &single })
        {
            r->setKernelPath (path);
            r->prepare (48000.0, 0.2);
            DenseSpec spec;
            spec.totalDelay = 0.05;
            spec.nonlinearity = 0.8;
            spec.wanderDepth = 0.05;
            spec.seed = 3;
            r->configure (spec);
        }
        for (auto* c : { &blockClash, &singleClash })
        {
            // The low threshold lets the short burst below set off the clash.
            c->coefficient = 0.995f;
            c->threshold = 0.002f;
        }
        std::vector<float> input (9000, 0.0f);
        for (std::size_t k = 0; k < 300; ++k)
            input[k] = std::sin (0.05f * static_cast<float> (k));
        std::vector<DenseOutput> fromBlocks (input.size()), fromSamples (input.size());
        bool damped = false;
        for (std::size_t k = 0; k < input.size(); ++k)
        {
            // The damping used here was worked out from the samples before, and follow then takes
            // in the new output for the next one. Swapping the two steps would shift the damping
            // by a sample.
            fromSamples[k] = single.process (input[k], singleClash.damping);
            damped = damped || singleClash.damping > 0.0f;
            singleClash.follow (fromSamples[k].sum);
        }
        EXPECT_TRUE (damped) << "the clash never damped: the case shows nothing";
        // Block lengths run 1, 8, 15 and so on to 50, then 12, 19: after the first they stay
        // between 7 and 51, so block edges fall at ever new places. The min shortens the last
        // block to what is left.
        for (std::size_t done = 0, step = 1; done < input.size(); done += step, step = step % 45 + 7)
        {
            const auto n = std::min (step, input.size() - done);
            block.processClashing (input.data() + done, blockClash, fromBlocks.data() + done, static_cast<int> (n));
        }
        for (std::size_t k = 0; k < input.size(); ++k)
        {
            // Exact, not within rounding: both resonators use the same kernel path, so the split
            // into blocks is the only difference.
            ASSERT_EQ (fromBlocks[k].sum, fromSamples[k].sum) << k;
            ASSERT_EQ (fromBlocks[k].tapA, fromSamples[k].tapA) << k;
        }
        // The clash state has to agree as well, or a following block would start from a different
        // damping.
        EXPECT_EQ (blockClash.follower, singleClash.follower);
        EXPECT_EQ (blockClash.damping, singleClash.damping);
    }
}

/** NQ_SIMD set for the scope, as it stood restored after. */
class SimdChoice
{
public:
    // A null value removes the variable for the scope. The old value is copied into a string
    // first, because the pointer from getenv may not survive the change.
    explicit SimdChoice (const char* value)
    {
        if (const char* before = std::getenv ("NQ_SIMD"))
            saved = before;
        if (value != nullptr)
            setenv ("NQ_SIMD", value, 1);
        else
            unsetenv ("NQ_SIMD");
    }
    ~SimdChoice()
    {
        // A variable that was not set before is removed again rather than left behind with a
        // value. The environment belongs to the whole process, so overlapping choices must be
        // nested.
        if (saved)
            setenv ("NQ_SIMD", saved->c_str(), 1);
        else
            unsetenv ("NQ_SIMD");
    }

private:
    std::optional<std::string> saved;
};

TEST (DenseResonator, RunsItsEightWideLoopWhereTheEnvironmentAsksForAvx2)
{
    using Loop = DenseResonator::LineLoop;
    if (!DenseResonator::isAvailable (Loop::eightWide))
        GTEST_SKIP() << "this processor has no AVX2 with FMA";
    {
        // Set before the resonator is made. The inner scope ends the choice, so the resonator
        // below is constructed with the earlier environment back in place.
        const SimdChoice choice ("avx2");
        EXPECT_FALSE (nq::dsp::avx512Allowed());
        EXPECT_FALSE (DenseResonator::isAvailable (Loop::sixteenWide));
        DenseResonator made;
        made.prepare (48000.0, 0.2);
        EXPECT_EQ (made.getLineLoop(), Loop::eightWide);
    }
    // Made without the variable, then prepared with it: the loop follows the prepare.
    DenseResonator resonator;
    const Loop chosen = resonator.getLineLoop();
    EXPECT_EQ (chosen == Loop::sixteenWide, nq::dsp::avx512Allowed());
    // This choice lasts to the end of the test, so it covers both the prepare and the check after
    // it.
    const SimdChoice choice ("avx2");
    resonator.prepare (48000.0, 0.2);
    EXPECT_EQ (resonator.getLineLoop(), Loop::eightWide);
}

} // namespace
