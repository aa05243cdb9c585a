/*
 * Checks two reverbs against figures that follow from their settings (line lengths, decay time,
 * pre-delay, gains) and checks that block size does not alter the output. A typical test prepares
 * a reverb, applies settings, passes a Stereo buffer through run and measures the result with
 * small helpers. run does not reset the reverb, so a second run carries on with the tail of the
 * first; the freeze, decay change and profile tests depend on that. Noise comes from a generator
 * with fixed seeds, so input is the same on each run.
 */
#include "nq/dsp/reverb/FdnReverb.h"
#include "nq/dsp/reverb/RoomReverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>
#include "nq/dsp/generators/Lcg32.h"

using nq::dsp::reverb::FdnReverb;
using nq::dsp::reverb::RoomReverb;

namespace
{
// Two channels of equal length that start as silence, so a test writes just the samples it wants
// to be heard.
struct Stereo
{
    std::vector<float> left, right;
    explicit Stereo (std::size_t n) : left (n, 0.0f), right (n, 0.0f) {}
};

// Processes the whole buffer in one call and returns the output separately, leaving the input
// reusable. The reverb keeps its state afterwards.
template <typename Reverb>
Stereo run (Reverb& reverb, const Stereo& in)
{
    Stereo out (in.left.size());
    reverb.process (in.left, in.right, out.left, out.right);
    return out;
}

// The start index lets a test skip the onset and look at the tail alone. An empty range gives 0. A
// NaN sample is passed over, since comparing with it is false, so this cannot stand in for a
// finite check.
float peakOf (const std::vector<float>& x, std::size_t from = 0)
{
    float p = 0.0f;
    for (std::size_t i = from; i < x.size(); ++i)
        p = std::max (p, std::abs (x[i]));
    return p;
}

// Returns the length of the buffer when nothing exceeds the level, an index that is past the end.
std::size_t firstAbove (const std::vector<float>& x, float level)
{
    for (std::size_t i = 0; i < x.size(); ++i)
        if (std::abs (x[i]) > level)
            return i;
    return x.size();
}

/** Decay time of the late tail in seconds: the level 60 dB down, measured
    between two windows well after a short noise burst has built up. */
template <typename Reverb>
double measuredDecaySeconds (Reverb& reverb, double expectedSeconds)
{
    // Times below are counted at 48 kHz, so the reverb must be prepared at that rate. Four seconds
    // leave ample room: the later window ends at 1.9 s at the latest.
    Stereo in (48000 * 4);
    std::uint32_t state = 7;
    // The burst lasts 0.1 s and the first window opens at 0.3 s, so the input has ended before the
    // level is measured.
    for (std::size_t i = 0; i < 4800; ++i)
    {
        state = nq::dsp::generators::Lcg32::advance (state);
        in.left[i] = in.right[i] = static_cast<float> (state >> 8) / 8388608.0f - 1.0f;
    }
    const auto out = run (reverb, in);
    // Sums the squares of both channels over 0.1 s, which evens out the ripple of single echoes
    // that a peak reading would follow.
    const auto energy = [&] (double fromSeconds)
    {
        double sum = 0.0;
        const auto from = static_cast<std::size_t> (fromSeconds * 48000.0);
        for (std::size_t i = from; i < from + 4800; ++i)
            sum += static_cast<double> (out.left[i]) * out.left[i] + static_cast<double> (out.right[i]) * out.right[i];
        return sum;
    };
    // The gap grows with the expected decay but stops at 1.5 s. Decays of 0.6 s and 2 s give gaps
    // of 0.3 s and 1 s, a drop of 30 dB; 6 s gives 1.5 s and a drop of 15 dB.
    const double first = 0.3, second = 0.3 + std::min (1.5, 0.5 * expectedSeconds);
    // Scales the measured drop to 60 dB. If the energy falls by a factor of 1000 in 0.3 s, that is
    // 30 dB, and 60 * 0.3 / 30 gives 0.6 s. The factor is 10 and not 20 because energy is already
    // squared.
    return 60.0 * (second - first) / (10.0 * std::log10 (energy (first) / energy (second)));
}

bool isPrime (int n)
{
    if (n < 2)
        return false;
    // Trial division may stop at the square root, since a larger divisor would come with a smaller
    // one already tried.
    for (int d = 2; d * d <= n; ++d)
        if (n % d == 0)
            return false;
    return true;
}
} // namespace

TEST (FdnReverb, LinesFollowSizeAndMeasuredDecayFollowsTheDecayTime)
{
    // Distinct lengths that scale with size; each line loses 60 dB over the
    // decay time (per pass, its share of it), and so does the measured tail.
    FdnReverb reverb;
    // No settings are applied yet, so the lengths and gains read below belong to the defaults. The
    // expected gain assumes a default decay of 2 s, and the later comparison assumes a default
    // size of 1.
    reverb.prepare (48000.0);
    std::array<float, 8> atSizeOne {};
    for (std::size_t j = 0; j < 8; ++j)
    {
        atSizeOne[j] = reverb.getLineDelay (j);
        if (j > 0)
        {
            EXPECT_GT (atSizeOne[j], atSizeOne[j - 1]) << j;
        }
        // 60 dB is a factor of 10^-3, spread over the passes that fit into the decay time. A line
        // of 1426 samples takes 1426 / 96000 of the 2 s, so its gain is 10^(-0.0446), about 0.902.
        // Longer lines get smaller gains, which makes them fade together.
        EXPECT_NEAR (reverb.getLineGain (j), std::pow (10.0f, -3.0f * atSizeOne[j] / (2.0f * 48000.0f)), 1.0e-5f) << j;
    }

    FdnReverb::Settings s;
    // Both values lie above the allowed range. The reverb has to store the limited values, 1.5 and
    // 20, and the line lengths must follow the limited size, not the requested one.
    s.size = 3.0f;
    s.decaySeconds = 100.0f;
    reverb.setSettings (s);
    EXPECT_FLOAT_EQ (reverb.getSettings().size, 1.5f);
    EXPECT_FLOAT_EQ (reverb.getSettings().decaySeconds, 20.0f);
    for (std::size_t j = 0; j < 8; ++j)
        EXPECT_NEAR (reverb.getLineDelay (j), 1.5f * atSizeOne[j], 1.0e-2f) << j;

    for (const float decay : { 0.6f, 2.0f, 6.0f })
    {
        FdnReverb measured;
        FdnReverb::Settings m;
        m.decaySeconds = decay;
        // Modulation is switched off and damping moved up to the Nyquist frequency, so that the
        // decay time alone sets how fast the tail falls. Damping would make the highs die sooner
        // and shorten the measured time.
        m.modulation = 0.0f;
        m.dampingHz = 24000.0f;
        measured.prepare (48000.0);
        measured.setSettings (m);
        // The margin is 15 percent, so a setting of 2 s passes between 1.7 s and 2.3 s.
        EXPECT_NEAR (measuredDecaySeconds (measured, decay), decay, 0.15 * decay) << decay;
    }
}

TEST (FdnReverb, PredelayIsLimitedToQuarterSecond)
{
    struct Case
    {
        float ms;
        std::size_t samples;
    };
    FdnReverb reverb;
    reverb.prepare (48000.0);
    // 300 ms would be 14400 samples and is held at 0.25 * 48000 = 12000; a negative time becomes
    // 0. The 20 ms row, 960 samples, shows that values inside the range pass unchanged.
    for (const auto c : { Case { 300.0f, 12000 }, Case { -5.0f, 0 }, Case { 0.0f, 0 }, Case { 20.0f, 960 } })
    {
        FdnReverb::Settings s;
        s.predelayMs = c.ms;
        reverb.setSettings (s);
        EXPECT_EQ (reverb.getPredelaySamples(), c.samples) << c.ms;
    }
}

TEST (FdnReverb, FirstEchoArrivesAfterPredelayAndDiffusersAndResetSilences)
{
    FdnReverb reverb;
    FdnReverb::Settings s;
    s.predelayMs = 10.0f;
    s.diffusion = 0.0f; // the diffusers become plain delays
    s.modulation = 0.0f;
    // With the low cut near zero and damping at Nyquist the filters hardly smear the click, so its
    // arrival can be placed to within a few samples.
    s.lowCutHz = 1.0f;
    s.dampingHz = 24000.0f;
    // Settings come before prepare here, unlike in most tests, so this also requires them to
    // survive preparation.
    reverb.setSettings (s);
    reverb.prepare (48000.0);
    Stereo in (8000);
    in.left[0] = in.right[0] = 1.0f;
    const auto out = run (reverb, in);
    // 480 pre-delay + 228 + 172 + 611 + 446 diffuser samples + the shortest line.
    const std::size_t expected = 480 + 228 + 172 + 611 + 446 + 1426;
    // The sum is 3363 samples, and the first sample above the threshold may be two away from it.
    // The sizes of the diffusers and the shortest line are written out above, so changing them in
    // the reverb means changing them here.
    EXPECT_NEAR (static_cast<double> (firstAbove (out.left, 1.0e-4f)), static_cast<double> (expected), 2.0);
    reverb.reset();
    // 4000 samples of silence outlast the 3363-sample path, so anything left in the pre-delay or
    // diffusers would have time to come out. The result must be exactly zero.
    const auto after = run (reverb, Stereo (4000));
    EXPECT_EQ (peakOf (after.left), 0.0f);
}

TEST (FdnReverb, WidthZeroGivesIdenticalChannels)
{
    FdnReverb reverb;
    FdnReverb::Settings s;
    s.width = 0.0f;
    reverb.prepare (48000.0);
    reverb.setSettings (s);
    Stereo in (6000);
    // Feeding the left side alone makes the input lopsided, so equal outputs come from the width
    // setting and not from equal inputs.
    for (std::size_t i = 0; i < 100; ++i)
        in.left[i] = 1.0f;
    const auto out = run (reverb, in);
    // Rules out an empty pass: two silent channels would also be identical.
    EXPECT_GT (peakOf (out.left), 1.0e-3f);
    for (std::size_t i = 0; i < out.left.size(); ++i)
        ASSERT_EQ (out.left[i], out.right[i]) << i;
}

TEST (FdnReverb, AnySplitOfTheBlocksGivesTheSameSamples)
{
    // Sample by sample, one long block and uneven pieces, with the lines at their shortest
    // and swaying their most, at a rate where the shortest line is only a few hundred samples.
    struct Case
    {
        double rate;
        float size;
    };
    for (const auto c : { Case { 48000.0, 0.5f }, Case { 48000.0, 1.5f }, Case { 8000.0, 0.5f } })
    {
        Stereo in (24000);
        std::uint32_t state = 11;
        for (std::size_t i = 0; i < 6000; ++i)
        {
            state = nq::dsp::generators::Lcg32::advance (state);
            in.left[i] = static_cast<float> (state >> 8) / 8388608.0f - 1.0f;
            // The right side is a quieter copy, so the channels differ and a mix-up between them
            // would show.
            in.right[i] = 0.5f * in.left[i];
        }
        // Builds a new reverb for each split, so the renders start from the same state and differ
        // in nothing but the piece sizes.
        const auto render = [&] (const std::vector<std::size_t>& pieces)
        {
            FdnReverb reverb;
            FdnReverb::Settings s;
            s.size = c.size;
            s.modulation = 1.0f;
            s.predelayMs = 0.0f;
            reverb.prepare (c.rate);
            reverb.setSettings (s);
            Stereo out (in.left.size());
            for (std::size_t start = 0, k = 0; start < in.left.size(); ++k)
            {
                // The piece list is repeated until the input is used up and the last piece is cut
                // to fit. The five uneven sizes add up to 4963; after four rounds and four more
                // pieces 3281 samples remain, so the final 4096 becomes 3281. The list must not be
                // empty, and at least one size must be above zero.
                const auto n = std::min (pieces[k % pieces.size()], in.left.size() - start);
                reverb.process ({ in.left.data() + start, n }, { in.right.data() + start, n },
                                { out.left.data() + start, n }, { out.right.data() + start, n });
                start += n;
            }
            return out;
        };
        const auto bySample = render ({ 1 });
        // The noise stops at sample 6000, so sound after 12000 is recirculating tail. This makes
        // sure the comparison covers the feedback path and not mere silence.
        EXPECT_GT (peakOf (bySample.left, 12000), 1.0e-3f);
        for (const auto& pieces :
             { std::vector<std::size_t> { 24000 }, std::vector<std::size_t> { 37, 700, 1, 129, 4096 } })
        {
            const auto split = render (pieces);
            // Vectors are compared for exact equality, with no tolerance, so even a different
            // rounding order between block sizes fails.
            EXPECT_EQ (split.left, bySample.left) << c.rate << " Hz, size " << c.size << ", first piece " << pieces[0];
            EXPECT_EQ (split.right, bySample.right)
                << c.rate << " Hz, size " << c.size << ", first piece " << pieces[0];
        }
    }
}

TEST (RoomReverb, LineLengthsArePrimeAndDistinctAndFollowRoomAndSize)
{
    // Prime, distinct lengths keep the sixteen lines from sharing echoes; a
    // bigger room or size means longer lines; an unknown room is the smallest.
    RoomReverb reverb;
    reverb.prepare (48000.0);
    // Applies a room and size, checks the sixteen lines and returns the last one. That is the
    // longest because the lengths are required to rise strictly, which also proves them distinct.
    const auto longest = [&] (int profile, float size)
    {
        RoomReverb::Settings s;
        s.profile = profile;
        s.size = size;
        reverb.setSettings (s);
        for (std::size_t j = 0; j < 16; ++j)
        {
            const auto d = static_cast<int> (reverb.getLineDelay (j));
            // Converting to int and back must give the same value, so the length is a whole number
            // and the prime test looks at the real one.
            EXPECT_EQ (static_cast<float> (d), reverb.getLineDelay (j)) << profile << "/" << j;
            EXPECT_TRUE (isPrime (d)) << profile << "/" << j << " " << d;
            if (j > 0)
            {
                EXPECT_GT (reverb.getLineDelay (j), reverb.getLineDelay (j - 1)) << profile << "/" << j;
            }
        }
        return reverb.getLineDelay (15);
    };
    // Cathedral, Hall, Chamber, Room, Plate, Ambience: largest to smallest.
    const int bySize[] = { 3, 2, 1, 0, 4, 5 };
    for (std::size_t k = 1; k < 6; ++k)
        EXPECT_GT (longest (bySize[k - 1], 1.0f), longest (bySize[k], 1.0f)) << bySize[k];
    // Rounding to primes shifts lengths by a few samples, so the ratios are close to the size
    // setting but not exact, hence the margin.
    EXPECT_NEAR (longest (2, 1.5f) / longest (2, 1.0f), 1.5f, 0.02f);
    EXPECT_NEAR (longest (2, 0.5f) / longest (2, 1.0f), 0.5f, 0.02f);
    // Profile -3 does not exist and must give the same lengths as profile 5, the smallest.
    EXPECT_EQ (longest (-3, 1.0f), longest (5, 1.0f));
}

TEST (RoomReverb, MeasuredDecayFollowsTheDecayTime)
{
    for (const float decay : { 0.6f, 2.0f, 6.0f })
    {
        RoomReverb reverb;
        RoomReverb::Settings s;
        s.decaySeconds = decay;
        // Early reflections, modulation and both high-frequency filters are taken out of play,
        // leaving the recirculating tail that the decay time governs.
        s.early = 0.0f;
        s.modulation = 0.0f;
        s.dampingHz = 24000.0f;
        s.highCutHz = 24000.0f;
        reverb.prepare (48000.0);
        reverb.setSettings (s);
        EXPECT_NEAR (measuredDecaySeconds (reverb, decay), decay, 0.15 * decay) << decay;
    }
}

TEST (RoomReverb, ModulatorsKeepTheirSizeAndPhaseThroughHoursOfAudio)
{
    // Two hours of samples, stepped one by one as the reverb steps them: the
    // modulators stay on the unit circle at the phase they report.
    RoomReverb reverb;
    reverb.prepare (48000.0);
    constexpr std::uint64_t twoHours = 2ull * 3600ull * 48000ull;
    for (std::size_t m = 0; m < 4; ++m)
    {
        // Declared with plain auto, this is a separate copy, so stepping it leaves the reverb's
        // own modulator alone.
        auto oscillator = reverb.getModulator (m);
        double worst = 0.0;
        for (std::uint64_t i = 0; i < twoHours; ++i)
        {
            oscillator.advance();
            // The radius is looked at once in 4096 steps; drift builds up slowly, and checking all
            // 345.6 million steps would cost far more time.
            if ((i & 0xfffu) == 0)
                worst = std::max (worst, std::abs (std::hypot (oscillator.sine(), oscillator.cosine()) - 1.0));
        }
        EXPECT_LT (worst, 1.0e-3) << m;
        // The radius check cannot see an error in angle, so the sine is also compared with the one
        // computed from the reported phase, which counts in whole turns.
        EXPECT_NEAR (oscillator.sine(), std::sin (2.0 * std::numbers::pi * oscillator.getPhase()), 1.0e-3) << m;
    }
}

TEST (RoomReverb, EarlyLateBalance)
{
    struct Case
    {
        int profile;
        float early, earlyGain, lateGain;
    };
    RoomReverb reverb;
    reverb.prepare (48000.0);
    // The rows fit a crossfade that has both parts at full level in the middle: early is the
    // room's level times min(1, 2 * early), late is min(1, 2 * (1 - early)). For room 2, with
    // level 0.8, a setting of 0.25 gives 0.4 and 1, and 0.75 gives 0.8 and 0.5. Settings of -1 and
    // 2 act as 0 and 1.
    for (const auto c : { Case { 2, 0.5f, 0.8f, 1.0f }, Case { 2, 0.25f, 0.4f, 1.0f }, Case { 2, 0.75f, 0.8f, 0.5f },
                          Case { 0, 0.0f, 0.0f, 1.0f }, Case { 0, 1.0f, 1.0f, 0.0f }, Case { 0, -1.0f, 0.0f, 1.0f },
                          Case { 1, 2.0f, 0.9f, 0.0f } })
    {
        RoomReverb::Settings s;
        s.profile = c.profile;
        s.early = c.early;
        reverb.setSettings (s);
        EXPECT_FLOAT_EQ (reverb.getEarlyGain(), c.earlyGain) << c.profile << " " << c.early;
        EXPECT_FLOAT_EQ (reverb.getLateGain(), c.lateGain) << c.profile << " " << c.early;
    }
}

TEST (RoomReverb, PlateHasNoEarlyReflections)
{
    RoomReverb reverb;
    RoomReverb::Settings s;
    s.profile = 4;
    s.early = 1.0f;
    reverb.prepare (48000.0);
    reverb.setSettings (s);
    EXPECT_EQ (reverb.getEarlyTapCount(), 0u);
    Stereo in (9600);
    in.left[0] = in.right[0] = 1.0f;
    // At early = 1 the late part has zero gain, and this profile has no early taps, so nothing at
    // all may come out.
    EXPECT_EQ (peakOf (run (reverb, in).left), 0.0f);
    s.early = 0.0f;
    reverb.setSettings (s);
    // The network was fed during the silent run as well. Clearing it means the sound measured next
    // comes from the new click.
    reverb.reset();
    EXPECT_GT (peakOf (run (reverb, in).left), 1.0e-3f);
}

TEST (RoomReverb, DecayChangeKeepsTheTailAndProfileChangeCutsIt)
{
    RoomReverb reverb;
    RoomReverb::Settings s;
    reverb.prepare (48000.0);
    reverb.setSettings (s);
    Stereo in (9600);
    for (std::size_t i = 0; i < 480; ++i)
        in.left[i] = in.right[i] = 0.5f;
    // The output is not needed; this call is made to fill the network with sound.
    run (reverb, in);
    reverb.setSettings (s); // identical: nothing happens
    s.decaySeconds = 5.0f;
    reverb.setSettings (s);
    const Stereo silence (4800);
    // The input is silent, so what is heard is the old tail. It must still be there after the
    // decay time was changed in mid-flight.
    EXPECT_GT (peakOf (run (reverb, silence).left), 1.0e-3f);
    s.profile = 1;
    reverb.setSettings (s);
    // A different profile has different line lengths, so the stored sound no longer fits them; the
    // test demands complete silence, not a fade.
    EXPECT_EQ (peakOf (run (reverb, silence).left), 0.0f);
}

TEST (RoomReverb, FreezeHoldsTheTailAndShutsTheInput)
{
    RoomReverb reverb;
    RoomReverb::Settings s;
    // A short decay makes the test decisive: over the second between the two measurements an
    // unfrozen tail would drop by about 200 dB.
    s.decaySeconds = 0.3f;
    s.early = 0.0f;
    s.highCutHz = 24000.0f;
    reverb.prepare (48000.0);
    reverb.setSettings (s);
    Stereo in (9600);
    // The tone fills the first half of the buffer and has stopped by the time the freeze is
    // applied.
    for (std::size_t i = 0; i < 4800; ++i)
        in.left[i] = in.right[i] = std::sin (0.01f * static_cast<float> (i)) * 0.5f;
    run (reverb, in);
    s.freeze = true;
    reverb.setSettings (s);
    const Stereo silence (48000);
    const auto first = run (reverb, silence);
    const auto later = run (reverb, silence);
    // A 0.3 s decay would fall by 60 dB per 0.3 s; frozen, the level holds.
    const float early = peakOf (first.left, 38400);
    // Both peaks are taken over the last 0.2 s of their one-second runs, so they lie exactly one
    // second apart. The later one may differ by a factor of two either way, which catches growth
    // as well as decay.
    const float late = peakOf (later.left, 38400);
    EXPECT_GT (early, 1.0e-3f);
    EXPECT_GT (late, 0.5f * early);
    EXPECT_LT (late, 2.0f * early);
}

TEST (RoomReverb, FullDuckingAndWidthZero)
{
    RoomReverb reverb;
    RoomReverb::Settings s;
    s.width = 0.0f;
    reverb.prepare (48000.0);
    reverb.setSettings (s);
    Stereo in (48000);
    // A constant input lets the level that drives the ducking settle, so one late sample is enough
    // to compare.
    std::fill (in.left.begin(), in.left.end(), 1.0f);
    std::fill (in.right.begin(), in.right.end(), 1.0f);
    const auto plain = run (reverb, in);
    for (std::size_t i = 0; i < plain.left.size(); ++i)
        ASSERT_EQ (plain.left[i], plain.right[i]) << i;
    RoomReverb ducked;
    s.ducking = 1.0f;
    ducked.prepare (48000.0);
    ducked.setSettings (s);
    const auto out = run (ducked, in);
    // Dividing by the plain output cancels the reverb's own gain at that sample and leaves the
    // ducking factor. Sample 40000 is more than 0.8 s in, well past the onset.
    EXPECT_NEAR (out.left[40000] / plain.left[40000], 1.0f / 13.0f, 1.0e-3f);
}

TEST (RoomReverb, AllpassBlocksMatchSampleBySample)
{
    // Lengths below, at and above the block, so runs end at the ring's end and wrap.
    for (const std::size_t length : { 3u, 64u, 100u })
    {
        RoomReverb::Allpass bySample, byBlock;
        bySample.prepare (length);
        byBlock.prepare (length);
        std::uint32_t state = static_cast<std::uint32_t> (length);
        // Both filters keep their state over the twenty blocks, so the position in the ring moves
        // on and later blocks meet the wrap at different places.
        for (int block = 0; block < 20; ++block)
        {
            std::array<float, 64> a {}, b {};
            for (auto& x : a)
            {
                state = nq::dsp::generators::Lcg32::advance (state);
                x = static_cast<float> (state >> 8) / 8388608.0f - 1.0f;
            }
            // The copy must be taken before the loop below overwrites a with its own output.
            b = a;
            // Gives lengths from 1 to 64 in an uneven order: block 0 has 1 sample, block 1 has 14,
            // block 4 has 53 and block 5 wraps round to 2.
            const auto n = 1 + static_cast<std::size_t> (block * 13) % a.size();
            for (std::size_t i = 0; i < n; ++i)
                a[i] = bySample.processSample (a[i], 0.6f);
            byBlock.processBlock (b.data(), n, 0.6f);
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_EQ (a[i], b[i]) << "length " << length << ", block " << block << ", sample " << i;
        }
    }
}

TEST (RoomReverb, OutputDoesNotDependOnTheBlockSize)
{
    // A sample at a time runs every stage of the network in sample order; long blocks
    // run the stages chunk by chunk. Both must give the same bits, for every room type
    // (Ambience at 44.1 kHz has diffusers shorter than a chunk), with modulation,
    // ducking and a freeze in the middle.
    struct Case
    {
        int profile;
        double rate;
    };
    for (const auto c :
         { Case { 0, 48000.0 }, Case { 2, 48000.0 }, Case { 3, 96000.0 }, Case { 4, 48000.0 }, Case { 5, 44100.0 } })
    {
        RoomReverb one, many;
        RoomReverb::Settings settings;
        settings.profile = c.profile;
        settings.modulation = 1.0f;
        settings.ducking = 0.5f;
        settings.predelayMs = 3.0f;
        // Both reverbs get the same preparation and settings; from here on they differ only in how
        // the audio is cut up.
        for (auto* r : { &one, &many })
        {
            r->prepare (c.rate);
            r->setSettings (settings);
        }
        Stereo in (9000);
        std::uint32_t state = 3;
        for (std::size_t i = 0; i < 3000; ++i)
        {
            state = nq::dsp::generators::Lcg32::advance (state);
            in.left[i] = static_cast<float> (state >> 8) / 8388608.0f - 1.0f;
            // The index is at most i, so it points to a left sample already written; for i = 10 it
            // is 70 % 11 = 4. This gives a right channel that is not just a scaled left.
            in.right[i] = 0.5f * in.left[(i * 7) % (i + 1)];
        }
        Stereo a (in.left.size()), b (in.left.size());
        for (std::size_t start = 0; start < in.left.size(); start += 997)
        {
            // 5982 is 6 * 997, so the loop lands on it exactly. Changing the step without changing
            // this number would mean the freeze is never applied. Both reverbs switch at the same
            // sample, between blocks.
            if (start == 5982)
            {
                settings.freeze = true;
                one.setSettings (settings);
                many.setSettings (settings);
            }
            const auto n = std::min<std::size_t> (997, in.left.size() - start);
            for (std::size_t i = start; i < start + n; ++i)
                one.process (std::span (in.left).subspan (i, 1), std::span (in.right).subspan (i, 1),
                             std::span (a.left).subspan (i, 1), std::span (a.right).subspan (i, 1));
            many.process (std::span (in.left).subspan (start, n), std::span (in.right).subspan (start, n),
                          std::span (b.left).subspan (start, n), std::span (b.right).subspan (start, n));
        }
        // Input ended at sample 3000, so sound after 6000 is the frozen tail, and the exact
        // comparison below is not one of zeros.
        ASSERT_GT (peakOf (b.left, 6000), 0.0f) << c.profile;
        for (std::size_t i = 0; i < a.left.size(); ++i)
        {
            ASSERT_EQ (a.left[i], b.left[i]) << "profile " << c.profile << ", sample " << i;
            ASSERT_EQ (a.right[i], b.right[i]) << "profile " << c.profile << ", sample " << i;
        }
    }
}

TEST (RoomReverb, SettingsThatAreNotNumbersTakeTheirDefaultsAndTheOutputStaysFinite)
{
    using Settings = RoomReverb::Settings;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Each entry spoils one or more members of otherwise default settings. The row number in a
    // failure message is the position in this list, so new entries are best added at the end.
    const std::vector<std::function<void (Settings&)>> spoil {
        [=] (Settings& s) { s.size = nan; },
        [=] (Settings& s) { s.size = inf; },
        [=] (Settings& s) { s.decaySeconds = nan; },
        [=] (Settings& s) { s.bassDecay = -inf; },
        [=] (Settings& s)
        {
            s.predelayMs = nan;
            s.dampingHz = nan;
            s.lowCutHz = nan;
            s.highCutHz = nan;
        },
        [=] (Settings& s)
        {
            s.diffusion = nan;
            s.modulation = inf;
            s.width = nan;
            s.early = nan;
            s.ducking = nan;
        },
    };
    for (std::size_t row = 0; row < spoil.size(); ++row)
    {
        RoomReverb reverb;
        reverb.prepare (48000.0);
        Settings settings;
        spoil[row](settings);
        reverb.setSettings (settings);
        Stereo in (4800);
        in.left[0] = in.right[0] = 1.0f;
        const auto out = run (reverb, in);
        const bool finite =
            std::all_of (out.left.begin(), out.left.end(), [] (float x) { return std::isfinite (x); }) &&
            std::all_of (out.right.begin(), out.right.end(), [] (float x) { return std::isfinite (x); });
        EXPECT_TRUE (finite) << "row " << row;
        // Finite output alone would also be met by silence, so the click must be heard too. A NaN
        // counts as unequal to zero, which is why this check needs the finite one beside it.
        const bool heard = std::any_of (out.left.begin(), out.left.end(), [] (float x) { return x != 0.0f; });
        EXPECT_TRUE (heard) << "row " << row;
    }
}
