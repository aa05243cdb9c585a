/*
 * Checks the delay code from the ring buffer upward: fractional reads against known samples, block
 * operations against the same work done sample by sample, then the stereo and tube delays by where
 * their echoes land and how loud they are, and last the length of an echo tail. The block tests
 * demand exactly equal floats, so a block path has to give the same rounding as the single reads.
 * Echo positions at 48 kHz follow one rule, the delay in samples plus one. Delays are prepared
 * first, then given settings, then fed audio.
 */
#include "nq/dsp/delay/EchoTail.h"
#include "nq/dsp/delay/FractionalDelayLine.h"
#include "nq/dsp/delay/StereoDelay.h"
#include "nq/dsp/delay/TubeDelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using nq::dsp::delay::FractionalDelayLine;
using nq::dsp::delay::StereoDelay;
using nq::dsp::delay::TubeDelay;

namespace
{
// Two silent channels of equal length, so a test writes just the samples that matter.
struct Stereo
{
    std::vector<float> left, right;
    explicit Stereo (std::size_t n) : left (n, 0.0f), right (n, 0.0f) {}
};

// Index of the largest magnitude in [from, to), with `to` cut to the vector's size. Equal peaks
// give the earliest one. An empty range returns `from` unread, so a caller that indexes with the
// result needs a range with samples in it.
std::size_t peakIndex (const std::vector<float>& x, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    to = std::min (to, x.size());
    std::size_t best = from;
    for (std::size_t i = from; i < to; ++i)
        if (std::abs (x[i]) > std::abs (x[best]))
            best = i;
    return best;
}

/** A line with a ring of 32 after `pushes` samples of a slow sine, so later blocks lie in one piece of the
    ring or wrap round its end as `pushes` varies. */
FractionalDelayLine smallRingAfter (int pushes)
{
    FractionalDelayLine line;
    // 22 + 2 = 24 rounds up to a ring of 32, while reads reach at most 22 samples back.
    line.prepare (22);
    for (int i = 0; i < pushes; ++i)
        line.push (std::sin (0.37f * static_cast<float> (i)));
    return line;
}
} // namespace

TEST (FractionalDelayLine, CapacityIsTheNextPowerOfTwoAboveMaximumPlusTwo)
{
    struct Case
    {
        std::size_t maximum, capacity;
        float reported;
    };
    // The power of two lies strictly above the sum: 6 + 2 = 8 gives 16, but 5 + 2 = 7 gives 8. A
    // maximum of 0 is raised to 1, and 1 + 2 = 3 gives 4.
    for (const auto c : { Case { 6, 16, 6.0f }, Case { 5, 8, 5.0f }, Case { 0, 4, 1.0f }, Case { 13, 16, 13.0f },
                          Case { 14, 32, 14.0f } })
    {
        FractionalDelayLine line;
        line.prepare (c.maximum);
        EXPECT_EQ (line.capacity(), c.capacity) << c.maximum;
        EXPECT_EQ (line.getMaximumDelay(), c.reported) << c.maximum;
    }
}

TEST (FractionalDelayLine, ReadsInterpolateAndClampTheDelay)
{
    FractionalDelayLine line;
    line.prepare (6);
    for (const float x : { 1.0f, 2.0f, 3.0f, 4.0f })
        line.push (x);
    // Newest is 4; a delay of k gives the sample pushed k pushes ago.
    struct Case
    {
        float delay, expected;
    };
    // Delays are clamped to 1..6 here. The lower bound leaves one newer sample for the four-point
    // interpolation: a delay of 1.5 uses 4, 3, 2 and 1 and gives 2.5. Samples from before the
    // first push read as zero, hence 0 at a delay of 6.
    for (const auto c : { Case { 1.0f, 3.0f }, Case { 2.0f, 2.0f }, Case { 3.0f, 1.0f }, Case { 0.2f, 3.0f },
                          Case { 1.5f, 2.5f }, Case { 2.25f, 1.75f }, Case { 100.0f, 0.0f }, Case { 6.0f, 0.0f } })
        EXPECT_NEAR (line.read (c.delay), c.expected, 1.0e-5f) << c.delay;
    EXPECT_EQ (line.at (0), 4.0f);
    EXPECT_EQ (line.read (0.2f), line.read (1.0f));
    EXPECT_EQ (line.read (100.0f), line.read (6.0f));
}

TEST (FractionalDelayLine, CubicRampIsReadExactlyBetweenSamples)
{
    // Four-point Lagrange reproduces any cubic, so a ramp of n³ is exact.
    FractionalDelayLine line;
    line.prepare (32);
    for (int n = 0; n < 20; ++n)
        line.push (static_cast<float> (n * n * n) * 0.001f);
    for (const float d : { 3.3f, 5.5f, 7.75f, 10.1f })
    {
        // The newest sample is n = 19, so a delay of 3.3 falls at t = 15.7, where the ramp is
        // about 3.870.
        const float t = 19.0f - d;
        EXPECT_NEAR (line.read (d), t * t * t * 0.001f, 2.0e-4f) << d;
    }
}

TEST (FractionalDelayLine, ABlocksRecentReadsEqualTheReadsMadeAfterEachPush)
{
    // Blocks that lie in one piece of the ring and blocks that wrap round its end.
    for (const float delay : { 1.0f, 2.5f, 7.25f, 20.0f })
        for (const std::size_t count : { std::size_t { 1 }, std::size_t { 5 }, std::size_t { 9 } })
            for (int start = 0; start < 32; start += 3)
            {
                auto line = smallRingAfter (start);
                const auto tap = line.fixedTap (delay);
                std::vector<float> expected;
                for (std::size_t i = 0; i < count; ++i)
                {
                    line.push (std::sin (0.37f * static_cast<float> (start + static_cast<int> (i))));
                    expected.push_back (line.read (tap));
                }
                std::vector<float> block (count);
                // Called once the whole block is in the ring, so with a count of 5 the first
                // result belongs to a moment four pushes ago. The old samples must still be there:
                // delay 20 and count 9 reach up to 22 + 8 = 30 samples back, inside the ring of
                // 32.
                line.readRecent (tap, count, block.data());
                EXPECT_EQ (block, expected) << "delay " << delay << ", count " << count << ", start " << start;
            }
}

TEST (FractionalDelayLine, TapReadsAheadEqualTheReadsMadeBeforeEachPush)
{
    // Blocks as long as the tap allows, in one piece of the ring and wrapping round its end.
    for (const float delay : { 1.0f, 2.5f, 7.25f, 20.0f })
        for (int start = 0; start < 32; start += 3)
        {
            auto line = smallRingAfter (start);
            const auto tap = line.fixedTap (delay);
            // A delay of 2.5 allows two reads. It interpolates the samples 1 to 4 back, so the
            // second read, one push later, still needs nothing newer than the present newest
            // sample; a third would need one not yet pushed.
            const std::size_t count = tap.whole;
            std::vector<float> block (count), single;
            line.readAhead (tap, count, block.data());
            for (std::size_t i = 0; i < count; ++i)
                single.push_back (line.readAhead (tap, i));
            // The reference reads first and pushes afterwards. It pushes values of -1 and below,
            // outside the sine's range, so a read that touched them would spoil the match.
            std::vector<float> expected;
            for (std::size_t i = 0; i < count; ++i)
            {
                expected.push_back (line.read (tap));
                line.push (-1.0f - static_cast<float> (i)); // never read back within the block
            }
            EXPECT_EQ (block, expected) << "delay " << delay << ", start " << start;
            EXPECT_EQ (single, expected) << "delay " << delay << ", start " << start;
        }
}

TEST (FractionalDelayLine, MovingReadsAheadEqualTheReadsMadeBeforeEachPush)
{
    // A NaN and a delay past the ring's maximum (both clamped as read() clamps them), then a
    // sweep, over blocks in one piece of the ring and wrapping round its end.
    for (int start = 0; start < 32; start += 3)
    {
        auto line = smallRingAfter (start);
        // The NaN comes first, before any push, where both ends of the clamped range can be read.
        // The 40 is read as 22.
        std::vector<float> delays { std::numeric_limits<float>::quiet_NaN(), 40.0f };
        // Delay i is at least i + 1, so after i pushes its newest interpolation point is still an
        // old sample. For example, i = 2 gives 3.74 and i = 13 gives 14.37.
        for (std::size_t i = 2; i < 14; ++i)
            delays.push_back (static_cast<float> (i) + 1.0f + 0.37f * static_cast<float> (i % 3));
        std::vector<float> block (delays.size());
        line.readAhead (delays.data(), delays.size(), block.data());
        std::vector<float> expected;
        for (const float d : delays)
        {
            expected.push_back (line.read (d));
            line.push (-1.0f - static_cast<float> (expected.size())); // never read back within the block
        }
        EXPECT_EQ (block, expected) << "start " << start;
    }
}

TEST (FractionalDelayLine, BlockPushesAndReadsAheadMatchSampleBySample)
{
    for (const std::size_t count : { std::size_t { 1 }, std::size_t { 6 }, std::size_t { 13 } })
        for (int start = 0; start < 32; start += 5)
        {
            FractionalDelayLine bySample, byBlock;
            bySample.prepare (22); // rings of 32: some blocks wrap round the end
            byBlock.prepare (22);
            for (int i = 0; i < start; ++i)
            {
                bySample.push (static_cast<float> (i));
                byBlock.push (static_cast<float> (i));
            }
            // A delay of 15 exceeds the largest count of 13, so reading ahead needs no sample of
            // the block itself: the last read, 12 pushes on, finds what is now 3 back.
            const std::size_t k = 15;
            std::vector<float> ahead (count);
            // Has to come before pushBlock, because it answers from the present ring for pushes
            // still to come.
            byBlock.readAhead (k, count, ahead.data());

            std::vector<float> block;
            for (std::size_t i = 0; i < count; ++i)
            {
                EXPECT_EQ (ahead[i], bySample.at (k)) << "count " << count << ", start " << start << ", i " << i;
                block.push_back (100.0f + static_cast<float> (i));
                bySample.push (block.back());
            }
            byBlock.pushBlock (block.data(), count);
            // Twenty samples reach back beyond the longest block of 13, so a block push that
            // overwrote older samples would show as well.
            for (std::size_t d = 0; d < 20; ++d)
                EXPECT_EQ (byBlock.at (d), bySample.at (d)) << "count " << count << ", start " << start << ", d " << d;
        }
}

// Gives each test its own delay, not yet prepared. Renders within one test carry on from the state
// the last one left, unless reset is called between them.
class StereoDelayTest : public ::testing::Test
{
protected:
    static constexpr double rate = 48000.0;
    StereoDelay delay;

    Stereo render (const Stereo& in)
    {
        Stereo out (in.left.size());
        delay.process (in.left, in.right, out.left, out.right);
        return out;
    }
};

// The lines are read before the new sample enters them, so an echo of a delay
// of d samples leaves d + 1 samples after its input.
TEST_F (StereoDelayTest, ImpulsePeakLandsOneSampleAfterTheDelay)
{
    StereoDelay::Settings s;
    s.delaySeconds = 0.01f;
    s.feedback = 0.0f;
    // Cut filters opened to 1 Hz and to half the sample rate hardly disturb the impulse, so the
    // peak marks the delay: 0.01 s is 480 samples, plus one.
    s.lowCutHz = 1.0f;
    s.highCutHz = 24000.0f;
    delay.prepare (rate);
    delay.setSettings (s);
    Stereo in (2000);
    in.left[0] = in.right[0] = 1.0f;
    const auto out = render (in);
    EXPECT_EQ (peakIndex (out.left), 481u);
    EXPECT_EQ (peakIndex (out.right), 481u);
}

TEST_F (StereoDelayTest, SettingsAreClamped)
{
    delay.prepare (rate);
    StereoDelay::Settings s;
    s.feedback = 2.0f;
    s.timeSeconds = 10.0f;
    s.rightTimeRatio = 3.0f;
    s.feedback = 2.0f;
    delay.setSettings (s);
    EXPECT_FLOAT_EQ (delay.getSettings().feedback, 0.95f);
    // The right ratio acts as 1.5 and the time as 4 s: the right echo of an
    // impulse lands at 1.5 × 4 s, beyond the 4 s line, so it is read at 4 s.
    s.feedback = 0.0f;
    s.lowCutHz = 1.0f;
    s.highCutHz = 24000.0f;
    s.delaySeconds = 1.0f;
    delay.setSettings (s);
    // Without the reset the delay time would glide to its new value and the echoes would land
    // elsewhere.
    delay.reset();
    // 1.6 s is 76800 samples, enough to hold the right echo at 1.5 × 48000 + 1 = 72001.
    Stereo in (static_cast<std::size_t> (1.6 * rate));
    in.left[0] = in.right[0] = 1.0f;
    const auto out = render (in);
    EXPECT_EQ (peakIndex (out.left), 48001u);
    EXPECT_EQ (peakIndex (out.right), 72001u);
}

TEST_F (StereoDelayTest, FiveFieldFormGivesThePlainEcho)
{
    delay.prepare (rate);
    // The values are matched by position, so reordering the first five fields, or inserting one
    // among them, would change what this line sets. Fields left out take their defaults, which are
    // checked next.
    delay.setSettings (StereoDelay::Settings { 0.005f, 0.5f, false, 1.0f, 24000.0f });
    EXPECT_FLOAT_EQ (delay.getSettings().rightTime, 1.0f);
    EXPECT_FLOAT_EQ (delay.getSettings().modDepth, 0.0f);
    EXPECT_FLOAT_EQ (delay.getSettings().ducking, 0.0f);
    Stereo in (1000);
    in.left[0] = 1.0f;
    const auto out = render (in);
    // The wide-open cut filters still soften a single-sample click a little.
    const float first = out.left[241];
    // Each trip round the loop costs 240 + 1 samples, so the echoes land at 241, 482 and 723.
    // Dividing by the first one cancels the softening and leaves the feedback, 0.5, and its
    // square, 0.25.
    EXPECT_NEAR (first, 1.0f, 0.05f);
    EXPECT_NEAR (out.left[482] / first, 0.5f, 0.02f);
    EXPECT_NEAR (out.left[723] / first, 0.25f, 0.02f);
    EXPECT_EQ (out.right[241], 0.0f);
}

TEST_F (StereoDelayTest, PingPongAlternatesSidesWithFeedback)
{
    StereoDelay::Settings s;
    s.delaySeconds = 0.005f;
    s.feedback = 0.5f;
    s.pingPong = true;
    s.lowCutHz = 1.0f;
    s.highCutHz = 24000.0f;
    delay.prepare (rate);
    delay.setSettings (s);
    Stereo in (1000);
    // With the left side alone fed, the first echo is (1 + 0) / 2 = 0.5, and sound on the wrong
    // side at 241 or 482 means the routing is broken.
    in.left[0] = 1.0f;
    const auto out = render (in);
    const float first = out.left[241];
    EXPECT_NEAR (first, 0.5f, 0.03f); // mono sum of the input
    EXPECT_NEAR (out.right[482] / first, 0.5f, 0.02f); // feedback × first echo
    EXPECT_NEAR (out.left[723] / first, 0.25f, 0.02f); // feedback² × first echo
    EXPECT_NEAR (out.right[241], 0.0f, 1.0e-3f);
    EXPECT_NEAR (out.left[482], 0.0f, 1.0e-3f);
}

TEST_F (StereoDelayTest, FullDuckingScalesEchoesByAThirteenthUnderSteadyInput)
{
    StereoDelay::Settings s;
    s.delaySeconds = 0.1f;
    s.feedback = 0.0f;
    s.lowCutHz = 1.0f;
    s.highCutHz = 24000.0f;
    s.ducking = 1.0f;
    delay.prepare (rate);
    delay.setSettings (s);
    Stereo in (48000);
    std::fill (in.left.begin(), in.left.end(), 1.0f);
    std::fill (in.right.begin(), in.right.end(), 1.0f);
    // Same input without ducking, for the reference echo level.
    StereoDelay plain;
    s.ducking = 0.0f;
    plain.prepare (rate);
    plain.setSettings (s);
    Stereo ref (48000);
    plain.process (in.left, in.right, ref.left, ref.right);
    const auto out = render (in);
    // Sample 40000 comes some 35000 samples after the first echo, so the ducking has settled. The
    // ratio to the plain render cancels what the filters do to a constant input.
    EXPECT_NEAR (out.left[40000] / ref.left[40000], 1.0f / 13.0f, 1.0e-3f);
}

TEST_F (StereoDelayTest, DelayChangesGlideButSnapAfterReset)
{
    StereoDelay::Settings s;
    s.delaySeconds = 0.01f;
    s.feedback = 0.0f;
    s.lowCutHz = 1.0f;
    s.highCutHz = 24000.0f;
    delay.prepare (rate);
    delay.setSettings (s);
    Stereo silence (4800);
    // Running on silence first gives the delay a time in use, from which the next change can
    // glide.
    render (silence);
    s.delaySeconds = 0.02f;
    delay.setSettings (s);
    Stereo in (4000);
    in.left[0] = 1.0f;
    auto out = render (in);
    const std::size_t glided = peakIndex (out.left);
    // The read point is still moving when the impulse passes, so the echo falls between the old
    // place, 480 + 1, and the new one, 960 + 1.
    EXPECT_GT (glided, 481u);
    EXPECT_LT (glided, 961u);
    delay.reset();
    out = render (in);
    EXPECT_EQ (peakIndex (out.left), 961u);
}

TEST (StereoDelay, AnySplitOfTheBlocksGivesTheSameSamples)
{
    // Echoes a few samples long, ping-pong with ducking, and a delay that glides to a new time
    // halfway and settles there: sample by sample, one long block and uneven pieces agree.
    struct Case
    {
        float seconds, secondsLater, ratio;
        bool pingPong;
        float ducking;
    };
    // The first two delays are 4.8 and 9.6 samples, so within one long process call an echo has to
    // feed later samples of that same call.
    const Case cases[] = { { 0.0001f, 0.0001f, 1.5f, false, 0.0f },
                           { 0.0002f, 0.0002f, 0.5f, true, 0.6f },
                           { 0.004f, 0.011f, 1.0f, false, 0.0f },
                           { 0.009f, 0.003f, 1.2f, true, 0.3f } };
    Stereo in (24000);
    // Bursts of 40 samples, 997 apart. The last one runs from 19940 to 19979, which leaves more
    // than 4000 samples of echoes alone.
    for (std::size_t i = 0; i < 20000; i += 997)
        for (std::size_t k = 0; k < 40; ++k)
        {
            in.left[i + k] = std::sin (0.3f * static_cast<float> (k));
            in.right[i + k] = 0.5f * in.left[i + k];
        }
    for (const auto& c : cases)
    {
        // Renders the input through a new delay, so nothing carries over between splits. The
        // pieces are used in turn and repeated until the input ends.
        const auto render = [&] (const std::vector<std::size_t>& pieces)
        {
            StereoDelay delay;
            StereoDelay::Settings s;
            s.delaySeconds = c.seconds;
            s.rightTime = c.ratio;
            s.pingPong = c.pingPong;
            s.ducking = c.ducking;
            s.feedback = 0.9f;
            delay.prepare (48000.0);
            delay.setSettings (s);
            Stereo out (in.left.size());
            const std::size_t half = in.left.size() / 2;
            for (std::size_t start = 0, k = 0; start < in.left.size(); ++k)
            {
                if (start == half)
                {
                    s.delaySeconds = c.secondsLater;
                    delay.setSettings (s);
                }
                // Pieces are cut at the halfway point, so the new time takes effect at sample
                // 12000 in each split. The uneven list stands at 10793 after one full round, a
                // second, and four more pieces; its 4096 is then cut to 1207.
                const std::size_t end = start < half ? half : in.left.size();
                const auto n = std::min (pieces[k % pieces.size()], end - start);
                delay.process ({ in.left.data() + start, n }, { in.right.data() + start, n },
                               { out.left.data() + start, n }, { out.right.data() + start, n });
                start += n;
            }
            return out;
        };
        const auto bySample = render ({ 1 });
        // Looks past the last burst, so that the comparisons below cannot pass on silence alone.
        EXPECT_GT (std::abs (bySample.right[peakIndex (bySample.right, 20000)]), 1.0e-3f); // echoes still sound
        for (const auto& pieces :
             { std::vector<std::size_t> { 24000 }, std::vector<std::size_t> { 37, 700, 1, 129, 4096 } })
        {
            const auto split = render (pieces);
            EXPECT_EQ (split.left, bySample.left) << c.seconds << " s, first piece " << pieces[0];
            EXPECT_EQ (split.right, bySample.right) << c.seconds << " s, first piece " << pieces[0];
        }
    }
}

TEST (TubeDelay, WithoutWowTheDelayIsConstantAndTheLoopStaysBounded)
{
    TubeDelay delay;
    TubeDelay::Settings s;
    s.timeSeconds = 0.01f;
    s.feedback = 0.0f;
    s.wowFlutter = 0.0f;
    s.toneHz = 20000.0f;
    delay.prepare (48000.0);
    delay.setSettings (s);
    Stereo in (2000), out (2000);
    in.left[0] = in.right[0] = 0.1f;
    delay.process (in.left, in.right, out.left, out.right);
    EXPECT_EQ (peakIndex (out.left), 481u);
    EXPECT_EQ (peakIndex (out.right), 481u);

    s.feedback = 1.1f;
    s.driveDb = 12.0f;
    s.wowFlutter = 1.0f;
    delay.setSettings (s);
    EXPECT_FLOAT_EQ (delay.getSettings().feedback, 1.1f);
    Stereo loud (96000), wet (96000);
    // After the burst come about 190 trips round the 480-sample loop. A linear loop with a gain of
    // 1.1 would grow roughly 7e7 times over them, so a peak below 4 shows that the loop itself
    // limits the level.
    for (std::size_t i = 0; i < loud.left.size(); ++i)
        loud.left[i] = loud.right[i] = i < 4800 ? std::sin (0.05f * static_cast<float> (i)) : 0.0f;
    delay.process (loud.left, loud.right, wet.left, wet.right);
    float largest = 0.0f;
    for (const float v : wet.left)
    {
        // std::max keeps `largest` when the new value is NaN, so the limit below would not notice
        // one.
        ASSERT_TRUE (std::isfinite (v));
        largest = std::max (largest, std::abs (v));
    }
    EXPECT_LT (largest, 4.0f);
    s.feedback = 5.0f;
    s.wowFlutter = -1.0f;
    delay.setSettings (s);
    EXPECT_FLOAT_EQ (delay.getSettings().feedback, 1.1f);
    EXPECT_FLOAT_EQ (delay.getSettings().wowFlutter, 0.0f);
}

TEST (EchoTail, RepeatsHaveFallenBySixtyDecibelsOnePeriodBeforeTheTailEnds)
{
    struct Row
    {
        double feedback, counted;
    };
    // Feedback above the echoes' limit counts as the limit.
    for (const auto row : { Row { 0.5, 0.5 }, Row { 0.9, 0.9 }, Row { 0.95, 0.95 }, Row { 1.5, 0.95 } })
    {
        const double period = 0.25;
        const auto tail = nq::dsp::delay::echoTailSeconds (row.feedback, period);
        // The tail is the repeats plus one more period. Feedback 0.5 needs log(0.001) / log(0.5),
        // about 9.97 repeats, which makes a tail of about 2.74 s; at the limit of 0.95 it is about
        // 33.9 s.
        const auto repeats = tail / period - 1.0;
        EXPECT_NEAR (std::pow (row.counted, repeats), 0.001, 1.0e-9) << row.feedback;
    }
}

TEST (EchoTail, WithoutFeedbackTheTailIsTwoPeriods)
{
    // At 0.0005 a single repeat is already more than 60 dB down, and the logarithms would give
    // just 0.91 repeats, yet a full one is counted. Zero and negative feedback have no usable
    // logarithm and get the same two periods.
    for (const auto feedback : { -1.0, 0.0, 0.0005 })
        EXPECT_DOUBLE_EQ (nq::dsp::delay::echoTailSeconds (feedback, 0.3), 0.6) << feedback;
}
