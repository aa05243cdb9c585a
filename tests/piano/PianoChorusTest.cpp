/*
 * Tests the strings of one key from the bottom up: the detuning of its unison strings, the modes
 * PianoChorus builds from them, the hammer, and PianoKey, which joins strings and hammer. Most
 * tests prepare and configure a chorus, excite it, then render in blocks or sample by sample and
 * compare two runs that differ in one respect. The kernel path is a global setting shared by all
 * choruses, so tests that switch it put the detected path back for those that follow.
 */
#include "nq/piano/engine/ChorusKernels.h"
#include "nq/piano/engine/PianoChorus.h"
#include "nq/piano/engine/PianoKey.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace nq::piano;

namespace
{
// Signed distance in cents, positive when f is sharp of the reference. Near 440 Hz one cent is
// about 0.25 Hz.
double cents (double f, double reference) { return 1200.0 * std::log2 (f / reference); }

NoteParameters note (int n, ModelKind model = ModelKind::SmallGrand)
{
    return computeNote (scaleDesign (model), n, 440.0);
}
} // namespace

TEST (UnisonStrings, DetunesLieAroundTheMiddleStringAndRepeat)
{
    double d[3];
    for (int n = 40; n <= 100; n += 7)
    {
        // With a spread of 2 the outer strings lie at -2 and +2 and the middle one at 0, each
        // shifted by at most 0.6, or 30 % of the spread.
        PianoKey::unisonDetunes (n, 3, 2.0, d);
        EXPECT_GE (d[0], -2.6);
        EXPECT_LE (d[0], -1.4);
        EXPECT_GE (d[1], -0.6);
        EXPECT_LE (d[1], 0.6);
        EXPECT_GE (d[2], 1.4);
        EXPECT_LE (d[2], 2.6);
        double again[3];
        PianoKey::unisonDetunes (n, 3, 2.0, again);
        EXPECT_EQ (d[0], again[0]);
        EXPECT_EQ (d[2], again[2]);
    }
    // The random shift scales with the spread, so a spread of zero gives exact zeros and not just
    // small values.
    PianoKey::unisonDetunes (60, 3, 0.0, d);
    EXPECT_EQ (d[0], 0.0);
    EXPECT_EQ (d[1], 0.0);
    EXPECT_EQ (d[2], 0.0);
}

TEST (UnisonStrings, CoupledModesSitAtTheDetunedStringsAndOnlyAddDamping)
{
    PianoChorus chorus;
    chorus.prepare (48000.0);
    const auto p = note (69);
    const double detunes[3] { -2.0, 0.0, 2.0 };
    chorus.configure (p, {}, detunes, {}, {});
    // Each partial gets four modes, three for the coupled strings and one companion, stored side
    // by side. Modes 0 to 3 therefore all belong to the first partial.
    ASSERT_EQ (chorus.getModeCount(), p.partials * 4);

    // Partial 1: three coupled modes within a few cents of 440 Hz, one companion 0.05..0.35 Hz above.
    for (int m = 0; m < 4; ++m)
    {
        EXPECT_EQ (chorus.partialOf (m), 0);
        if (chorus.isCompanion (m))
        {
            EXPECT_GT (chorus.modeFrequency (m) - 440.0, 0.04);
            EXPECT_LT (chorus.modeFrequency (m) - 440.0, 0.36);
        }
        else
            EXPECT_LT (std::abs (cents (chorus.modeFrequency (m), 440.0)), 3.0);
    }
}

TEST (UnisonStrings, PartialsNearHalfTheRateAreLeftOut)
{
    // Every partial of the mode table stays below 0.49 x rate even 12 cents sharp.
    for (double rate : { 32000.0, 44100.0, 96000.0 })
    {
        PianoChorus chorus;
        chorus.prepare (rate);
        const double detunes[3] {};
        const auto p = note (98);
        chorus.configure (p, {}, detunes, {}, {});
        ASSERT_GT (chorus.getModeCount(), 0);
        // 2^(1/100) is 12 cents, a factor of about 1.007. At 32 kHz the limit is 15680 Hz, which a
        // 16.8 kHz partial exceeds; at 44.1 kHz it is 21609 Hz, which leaves that partial in.
        for (int m = 0; m < chorus.getModeCount(); ++m)
            EXPECT_LT (chorus.modeFrequency (m) * std::pow (2.0, 1.0 / 100.0), 0.49 * rate + 1.0) << rate;
        // Only at 32 kHz does the highest partial of the note (about 16.8 kHz) come too close.
        if (rate == 32000.0)
            EXPECT_LT (chorus.getModeCount(), p.partials * 4);
        else
            EXPECT_EQ (chorus.getModeCount(), p.partials * 4);
    }
}

TEST (UnisonStrings, StruckStringsAreClampedToTheKey)
{
    PianoChorus chorus;
    chorus.prepare (48000.0);
    const double detunes[3] {};
    chorus.configure (note (60), {}, detunes, {}, {});
    // At least one string is always struck and never more than the key has: 0 becomes 1, and 7
    // becomes 3 on this three-string key.
    const struct
    {
        int asked, struck;
    } cases[] { { 0, 1 }, { 2, 2 }, { 7, 3 } };
    for (const auto& c : cases)
    {
        chorus.setStruckStrings (c.asked);
        EXPECT_EQ (chorus.getStruckStrings(), c.struck);
    }
}

TEST (UnisonStrings, GlideRisesWithLoudnessStaysBoundedAndReturnsToZero)
{
    PianoChorus chorus;
    chorus.prepare (48000.0);
    const double detunes[3] {};
    auto p = note (40);
    chorus.configure (p, {}, detunes, {}, {});
    // The damper is lifted before the strings are excited, so the repeated pushes build up a
    // strong vibration for the glide to follow.
    chorus.setDamperEngagement (0.0);
    for (int i = 0; i < 20; ++i)
        chorus.excite (4000.0f);
    double largest = 0.0;
    std::vector<float> block (256);
    // 2000 blocks are about 10.7 s. The damper falls after roughly half a second, and the rest is
    // time for the glide to return to exactly zero. The block is never cleared, since only the
    // glide is read.
    for (int b = 0; b < 2000; ++b)
    {
        chorus.updateGlide();
        largest = std::max (largest, chorus.currentGlide());
        EXPECT_LE (chorus.currentGlide(), 0.003);
        chorus.renderBlock (block);
        if (b == 100)
            chorus.setDamperEngagement (1.0); // the damper silences the strings
    }
    EXPECT_GT (largest, 0.0);
    EXPECT_EQ (chorus.currentGlide(), 0.0);
}

TEST (UnisonStrings, DamperChangesBelowTheStepAreIgnored)
{
    const auto ringWith = [] (double firstEngagement, double secondEngagement)
    {
        PianoChorus chorus;
        chorus.prepare (48000.0);
        const double detunes[3] {};
        chorus.configure (note (50), {}, detunes, {}, {});
        chorus.excite (100.0f);
        chorus.setDamperEngagement (firstEngagement);
        chorus.setDamperEngagement (secondEngagement);
        std::vector<float> out (4096, 0.0f);
        chorus.renderBlock (out);
        return out;
    };
    const auto free = ringWith (0.0, 0.0);
    // A change of 0.004 leaves the output identical to the bit while 0.01 alters it, so the step
    // lies between the two.
    EXPECT_EQ (ringWith (0.0, 0.004), free);
    EXPECT_NE (ringWith (0.0, 0.01), free);
    // Ignored steps are measured against the value last applied, so they add up.
    EXPECT_NE (ringWith (0.004, 0.008), free);
}

TEST (UnisonStrings, BothKernelPathsRenderTheSameStrings)
{
    const auto renderWith = [] (KernelPath path)
    {
        useKernelPath (path);
        PianoChorus chorus;
        chorus.prepare (48000.0);
        const double detunes[3] { -1.0, 0.1, 1.2 };
        chorus.configure (note (57), {}, detunes, {}, {});
        chorus.excite (50.0f);
        std::vector<float> out (4096, 0.0f);
        chorus.renderBlock (out);
        return out;
    };
    const auto baseline = renderWith (KernelPath::baseline);
    const auto fast = renderWith (detectedKernelPath());
    // Restored before the assertions, because a failing ASSERT leaves the test at once and would
    // otherwise leave the baseline path set for later tests.
    useKernelPath (detectedKernelPath());
    float peak = 0.0f;
    for (float v : baseline)
        peak = std::max (peak, std::abs (v));
    ASSERT_GT (peak, 0.0f);
    for (std::size_t i = 0; i < baseline.size(); ++i)
        ASSERT_NEAR (fast[i], baseline[i], 1e-4f * peak) << i;
}

// The hammer meets the strings sample by sample while it touches them: both builds must give the same bridge
// output and the same displacement at the hammer, to the bit, with a strike that lands on ringing strings.
TEST (UnisonStrings, BothKernelPathsMeetTheHammerAlike)
{
    const auto strikeWith = [] (KernelPath path)
    {
        useKernelPath (path);
        PianoChorus chorus;
        chorus.prepare (48000.0);
        const double detunes[3] { -1.0, 0.1, 1.2 };
        chorus.configure (note (45), {}, detunes, {}, {});
        std::vector<float> out;
        for (int strike = 0; strike < 2; ++strike)
        {
            // The second strike begins 500 samples, about 10 ms, after the first, while the
            // strings still ring. The hammer phase runs sample by sample between beginStrike and
            // endStrike.
            chorus.beginStrike();
            for (int s = 0; s < 300; ++s)
            {
                // The order matters: the strings advance, the displacement is read, and the push
                // worked out from it acts on the next sample. Through this loop a difference in
                // the last bit of tap feeds back into the force, which is why the check below asks
                // for exact equality.
                out.push_back (chorus.advance());
                out.push_back (chorus.tap());
                // A felt-like push that answers the displacement, as the hammer's does.
                chorus.excite (s < 150 ? 40.0f - 1.0e3f * chorus.tap() : 0.0f);
            }
            chorus.endStrike();
            for (int s = 0; s < 200; ++s)
                out.push_back (chorus.advance());
        }
        return out;
    };
    const auto baseline = strikeWith (KernelPath::baseline);
    const auto fast = strikeWith (detectedKernelPath());
    useKernelPath (detectedKernelPath());
    float peak = 0.0f;
    for (float v : baseline)
        peak = std::max (peak, std::abs (v));
    ASSERT_GT (peak, 0.0f);
    ASSERT_EQ (fast.size(), baseline.size());
    for (std::size_t i = 0; i < baseline.size(); ++i)
        ASSERT_EQ (fast[i], baseline[i]) << i;
}

// The block renderer runs the modes another way than the rotation one sample at a time: over a long ring, in
// blocks of any length and while the glide moves the pitch, both must give the same sound, deep bass included.
TEST (UnisonStrings, BlocksRingAsTheRotationDoesSampleBySample)
{
    struct Case
    {
        int note;
        std::size_t block;
    };
    // Lengths such as 37 and 5 are not multiples of a usual vector width, so they also exercise
    // the leftover samples at the end of a block.
    for (const auto c : { Case { 21, 256 }, Case { 21, 37 }, Case { 33, 1000 }, Case { 60, 64 }, Case { 88, 5 } })
        for (const auto path : { KernelPath::baseline, detectedKernelPath() })
        {
            useKernelPath (path);
            const double detunes[3] { -1.0, 0.1, 1.2 };
            PianoChorus blocks, samples;
            // Both choruses get the same calls in the same order, so they start from equal states
            // and differ only in how they are rendered.
            for (auto* chorus : { &blocks, &samples })
            {
                chorus->prepare (48000.0);
                chorus->configure (note (c.note), {}, detunes, {}, {});
                chorus->setDamperEngagement (0.0);
                for (int i = 0; i < 10; ++i)
                    chorus->excite (4000.0f);
            }
            double difference = 0.0, power = 0.0;
            std::vector<float> out (c.block);
            for (std::size_t done = 0; done < 48000 * 8; done += c.block)
            {
                // The glide is updated at the same sample in both, once per block. Updating the
                // second one at another pace would give it a different pitch curve and spoil the
                // comparison.
                blocks.updateGlide();
                samples.updateGlide();
                std::fill (out.begin(), out.end(), 0.0f);
                blocks.renderBlock (out);
                for (const float x : out)
                {
                    const double y = samples.advance();
                    difference += (x - y) * (x - y);
                    power += y * y;
                }
            }
            ASSERT_GT (power, 0.0);
            // -80 dB means the squared error is at most 1e-8 of the signal's power. The added
            // 1e-30 keeps the logarithm finite when the two outputs are equal.
            EXPECT_LT (10.0 * std::log10 (difference / power + 1e-30), -80.0)
                << "note " << c.note << " block " << c.block << " path " << (int)path;
        }
    useKernelPath (detectedKernelPath());
}

// Modes 100 dB below the instrument's strings stop: a key far below the others falls silent, one 40 dB below
// them keeps its sound.
TEST (UnisonStrings, ModesFarBelowTheInstrumentStop)
{
    const auto renderBelow = [] (double instrumentOverKey)
    {
        PianoChorus chorus;
        chorus.prepare (48000.0);
        const double detunes[3] { -1.0, 0.1, 1.2 };
        chorus.configure (note (45), {}, detunes, {}, {});
        chorus.excite (50.0f);
        std::vector<float> first (64, 0.0f), rest (4096, 0.0f);
        chorus.renderBlock (first);
        // The argument is an energy ratio, so 1e4 puts the instrument 40 dB above the key and 1e12
        // puts it 120 dB above. It is applied after a first block, so that it refers to the energy
        // of strings already ringing.
        chorus.setInstrumentEnergy ((float)(instrumentOverKey * chorus.energy()));
        chorus.renderBlock (rest);
        return std::pair (rest, chorus.energy());
    };
    const auto [alone, aloneEnergy] = renderBelow (0.0);
    ASSERT_GT (aloneEnergy, 0.0f);

    const auto [near, nearEnergy] = renderBelow (1e4);
    double difference = 0.0, power = 0.0;
    for (std::size_t i = 0; i < alone.size(); ++i)
    {
        difference += (near[i] - alone[i]) * (near[i] - alone[i]);
        power += alone[i] * alone[i];
    }
    EXPECT_GT (nearEnergy, 0.0f);
    // Exact equality would be too strict. With the instrument 40 dB above the key, modes more than
    // 60 dB below the key's own energy are also 100 dB below the instrument and may stop.
    EXPECT_LT (10.0 * std::log10 (difference / power + 1e-30), -50.0);

    const auto [far, farEnergy] = renderBelow (1e12);
    EXPECT_EQ (farEnergy, 0.0f);
    // The first 64 samples are left out, which gives the modes time to stop within the block.
    for (std::size_t i = 64; i < far.size(); ++i)
        ASSERT_EQ (far[i], 0.0f) << i;
}

TEST (Hammer, StrikeEndsWhenTheFeltLeavesOrAfterFiftyMilliseconds)
{
    HammerParameters p;
    Hammer hammer;
    // Against a rigid string the felt compresses, bounces back and leaves.
    hammer.strike (p, 3.0, 0.0);
    int samples = 0;
    while (hammer.isActive() && samples < 48000)
    {
        hammer.step (0.0, 1.0 / 48000.0);
        ++samples;
    }
    // 2400 samples are the 50 ms limit. Staying under it proves that the felt left by itself and
    // was not cut off.
    EXPECT_LT (samples, 2400);
    EXPECT_GT (hammer.getLastContactSeconds(), 0.0);

    // A string that keeps retreating at the hammer's speed never separates: stopped at 50 ms.
    hammer.strike (p, 1.0, 0.0);
    samples = 0;
    while (hammer.isActive() && samples < 48000)
    {
        // The string moves away at 1.0, the speed of the strike, and the offset of -1e-4 keeps it
        // pressed into the felt from the first step.
        hammer.step (samples / 48000.0 * 1.0 - 1e-4, 1.0 / 48000.0);
        ++samples;
    }
    // 50 ms is 2400 steps, and one more is needed to pass the limit. The tolerance covers rounding
    // in the summed time.
    EXPECT_NEAR (samples, 2401, 2);
}

TEST (PianoKey, UnaCordaStrikesFewerStringsOnAGrandAndSlowerOnAnUpright)
{
    const struct
    {
        ModelKind model;
        int note;
        int struck;
    } cases[] { { ModelKind::SmallGrand, 70, 2 }, { ModelKind::SmallGrand, 21, 1 }, { ModelKind::Upright, 70, 3 } };
    for (const auto& c : cases)
    {
        PianoKey key;
        key.prepare (48000.0);
        key.setNote (note (c.note, c.model));
        // The third field is the una corda flag and the fourth says whether the action is an
        // upright's. Together they decide between striking fewer strings and striking more slowly.
        Strike strike { 3.0, 1.0, true, scaleDesign (c.model).upright, {} };
        key.strike (strike);
        EXPECT_EQ (key.getChorus().getStruckStrings(), c.struck) << c.note;
    }

    // The upright's hammer is slower: the softer throw gives less sound.
    const auto loudness = [] (bool unaCorda)
    {
        PianoKey key;
        key.prepare (48000.0);
        key.setNote (note (70, ModelKind::Upright));
        key.strike ({ 3.0, 1.0, unaCorda, true, {} });
        std::vector<float> out (4800, 0.0f);
        key.render (out);
        float peak = 0.0f;
        for (float v : out)
            peak = std::max (peak, std::abs (v));
        return peak;
    };
    EXPECT_LT (loudness (true), loudness (false));
}

TEST (PianoKey, ReStrikeKeepsTheRingingAndSilenceEndsTheKey)
{
    PianoKey key;
    key.prepare (48000.0);
    key.setNote (note (60));
    key.strike ({ 3.0, 1.0, false, false, {} });
    std::vector<float> out (4800, 0.0f);
    key.render (out);
    const float ringing = key.energy();
    ASSERT_GT (ringing, 0.0f);
    // The second strike is softer than the first, so the energy check after it could not pass if
    // the strings were cleared on a new strike.
    key.strike ({ 1.0, 1.0, false, false, {} });
    EXPECT_EQ (key.getChorus().tap(), 0.0f); // the hammer feels only the new strike
    EXPECT_GE (key.energy(), ringing); // the old vibration is still there
    key.releaseIfSilent();
    EXPECT_TRUE (key.isSounding()); // the hammer is in flight

    // Silence has to be reached under the damper within 400 blocks of 256 samples, about 2.1 s.
    // releaseIfSilent is called after each block because rendering alone is not expected to free
    // the key.
    key.setDamperEngagement (1.0);
    for (int i = 0; i < 400 && key.isSounding(); ++i)
    {
        std::fill (out.begin(), out.end(), 0.0f);
        key.render (std::span (out.data(), 256));
        key.releaseIfSilent();
    }
    EXPECT_FALSE (key.isSounding());
}
