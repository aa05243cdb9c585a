#include "nq/dsp/reverb/FdnReverb.h"
#include "nq/dsp/reverb/RoomReverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using nq::dsp::reverb::FdnReverb;
using nq::dsp::reverb::RoomReverb;

namespace
{
struct Stereo
{
    std::vector<float> left, right;
    explicit Stereo(std::size_t n) : left(n, 0.0f), right(n, 0.0f) {}
};

template <typename Reverb>
Stereo run(Reverb& reverb, const Stereo& in)
{
    Stereo out(in.left.size());
    reverb.process(in.left, in.right, out.left, out.right);
    return out;
}

float peakOf(const std::vector<float>& x, std::size_t from = 0)
{
    float p = 0.0f;
    for (std::size_t i = from; i < x.size(); ++i)
        p = std::max(p, std::abs(x[i]));
    return p;
}

std::size_t firstAbove(const std::vector<float>& x, float level)
{
    for (std::size_t i = 0; i < x.size(); ++i)
        if (std::abs(x[i]) > level)
            return i;
    return x.size();
}

bool isPrime(int n)
{
    if (n < 2)
        return false;
    for (int d = 2; d * d <= n; ++d)
        if (n % d == 0)
            return false;
    return true;
}
} // namespace

TEST(FdnReverb, LineLengthsAndGainsFollowSizeAndDecay)
{
    FdnReverb reverb;
    reverb.prepare(48000.0);
    const std::array<float, 8> expected { 1425.6f, 1780.8f, 1972.8f, 2097.6f, 2558.4f, 2875.2f, 3249.6f, 3508.8f };
    for (std::size_t j = 0; j < 8; ++j)
        EXPECT_NEAR(reverb.getLineDelay(j), expected[j], 1.0e-2f) << j;
    EXPECT_NEAR(reverb.getLineGain(0), std::pow(10.0f, -3.0f * 1425.6f / 96000.0f), 1.0e-5f);
    EXPECT_NEAR(reverb.getLineGain(0), 0.9025f, 1.0e-3f);

    FdnReverb::Settings s;
    s.size = 3.0f;
    s.decaySeconds = 100.0f;
    reverb.setSettings(s);
    EXPECT_FLOAT_EQ(reverb.getSettings().size, 1.5f);
    EXPECT_FLOAT_EQ(reverb.getSettings().decaySeconds, 20.0f);
    EXPECT_NEAR(reverb.getLineDelay(0), 1.5f * 1425.6f, 1.0e-2f);
}

TEST(FdnReverb, PredelayIsLimitedToQuarterSecond)
{
    struct Case
    {
        float ms;
        std::size_t samples;
    };
    FdnReverb reverb;
    reverb.prepare(48000.0);
    for (const auto c : { Case { 300.0f, 12000 }, Case { -5.0f, 0 }, Case { 0.0f, 0 }, Case { 20.0f, 960 } })
    {
        FdnReverb::Settings s;
        s.predelayMs = c.ms;
        reverb.setSettings(s);
        EXPECT_EQ(reverb.getPredelaySamples(), c.samples) << c.ms;
    }
}

TEST(FdnReverb, FirstEchoArrivesAfterPredelayAndDiffusersAndResetSilences)
{
    FdnReverb reverb;
    FdnReverb::Settings s;
    s.predelayMs = 10.0f;
    s.diffusion = 0.0f; // the diffusers become plain delays
    s.modulation = 0.0f;
    s.lowCutHz = 1.0f;
    s.dampingHz = 24000.0f;
    reverb.setSettings(s);
    reverb.prepare(48000.0);
    Stereo in(8000);
    in.left[0] = in.right[0] = 1.0f;
    const auto out = run(reverb, in);
    // 480 pre-delay + 228 + 172 + 611 + 446 diffuser samples + the shortest line.
    const std::size_t expected = 480 + 228 + 172 + 611 + 446 + 1426;
    EXPECT_NEAR(static_cast<double>(firstAbove(out.left, 1.0e-4f)), static_cast<double>(expected), 2.0);
    reverb.reset();
    const auto after = run(reverb, Stereo(4000));
    EXPECT_EQ(peakOf(after.left), 0.0f);
}

TEST(FdnReverb, WidthZeroGivesIdenticalChannels)
{
    FdnReverb reverb;
    FdnReverb::Settings s;
    s.width = 0.0f;
    reverb.prepare(48000.0);
    reverb.setSettings(s);
    Stereo in(6000);
    for (std::size_t i = 0; i < 100; ++i)
        in.left[i] = 1.0f;
    const auto out = run(reverb, in);
    EXPECT_GT(peakOf(out.left), 1.0e-3f);
    for (std::size_t i = 0; i < out.left.size(); ++i)
        ASSERT_EQ(out.left[i], out.right[i]) << i;
}

TEST(RoomReverb, LineDelaysOfEveryProfileArePrimesFromTheTable)
{
    const int table[6][16] = {
        { 577, 631, 691, 751, 821, 887, 967, 1051, 1151, 1249, 1361, 1481, 1613, 1759, 1913, 2081 },
        { 877, 941, 1019, 1109, 1201, 1303, 1423, 1543, 1667, 1811, 1973, 2129, 2309, 2503, 2713, 2953 },
        { 1297, 1409, 1523, 1657, 1787, 1933, 2099, 2269, 2459, 2663, 2887, 3119, 3389, 3659, 3967, 4289 },
        { 1973, 2129, 2293, 2473, 2671, 2879, 3109, 3343, 3607, 3889, 4201, 4523, 4877, 5261, 5669, 6113 },
        { 337, 379, 421, 479, 541, 593, 661, 739, 827, 929, 1031, 1151, 1289, 1439, 1607, 1801 },
        { 241, 269, 307, 331, 367, 409, 449, 499, 557, 613, 673, 751, 827, 919, 1013, 1123 },
    };
    RoomReverb reverb;
    reverb.prepare(48000.0);
    for (int p = 0; p < 6; ++p)
    {
        RoomReverb::Settings s;
        s.profile = p;
        reverb.setSettings(s);
        for (std::size_t j = 0; j < 16; ++j)
        {
            EXPECT_EQ(static_cast<int>(reverb.getLineDelay(j)), table[p][j]) << p << "/" << j;
            EXPECT_TRUE(isPrime(static_cast<int>(reverb.getLineDelay(j))));
        }
    }
    RoomReverb::Settings outOfRange;
    outOfRange.profile = -3;
    reverb.setSettings(outOfRange);
    EXPECT_EQ(static_cast<int>(reverb.getLineDelay(0)), 241);
}

TEST(RoomReverb, EarlyLateBalance)
{
    struct Case
    {
        int profile;
        float early, earlyGain, lateGain;
    };
    RoomReverb reverb;
    reverb.prepare(48000.0);
    for (const auto c : { Case { 2, 0.5f, 0.8f, 1.0f }, Case { 2, 0.25f, 0.4f, 1.0f }, Case { 2, 0.75f, 0.8f, 0.5f },
                          Case { 0, 0.0f, 0.0f, 1.0f }, Case { 0, 1.0f, 1.0f, 0.0f }, Case { 0, -1.0f, 0.0f, 1.0f },
                          Case { 1, 2.0f, 0.9f, 0.0f } })
    {
        RoomReverb::Settings s;
        s.profile = c.profile;
        s.early = c.early;
        reverb.setSettings(s);
        EXPECT_FLOAT_EQ(reverb.getEarlyGain(), c.earlyGain) << c.profile << " " << c.early;
        EXPECT_FLOAT_EQ(reverb.getLateGain(), c.lateGain) << c.profile << " " << c.early;
    }
}

TEST(RoomReverb, PlateHasNoEarlyReflections)
{
    RoomReverb reverb;
    RoomReverb::Settings s;
    s.profile = 4;
    s.early = 1.0f;
    reverb.prepare(48000.0);
    reverb.setSettings(s);
    EXPECT_EQ(reverb.getEarlyTapCount(), 0u);
    Stereo in(9600);
    in.left[0] = in.right[0] = 1.0f;
    EXPECT_EQ(peakOf(run(reverb, in).left), 0.0f);
    s.early = 0.0f;
    reverb.setSettings(s);
    reverb.reset();
    EXPECT_GT(peakOf(run(reverb, in).left), 1.0e-3f);
}

TEST(RoomReverb, DecayChangeKeepsTheTailAndProfileChangeCutsIt)
{
    RoomReverb reverb;
    RoomReverb::Settings s;
    reverb.prepare(48000.0);
    reverb.setSettings(s);
    Stereo in(9600);
    for (std::size_t i = 0; i < 480; ++i)
        in.left[i] = in.right[i] = 0.5f;
    run(reverb, in);
    reverb.setSettings(s); // identical: nothing happens
    s.decaySeconds = 5.0f;
    reverb.setSettings(s);
    const Stereo silence(4800);
    EXPECT_GT(peakOf(run(reverb, silence).left), 1.0e-3f);
    s.profile = 1;
    reverb.setSettings(s);
    EXPECT_EQ(peakOf(run(reverb, silence).left), 0.0f);
}

TEST(RoomReverb, FreezeHoldsTheTailAndShutsTheInput)
{
    RoomReverb reverb;
    RoomReverb::Settings s;
    s.decaySeconds = 0.3f;
    s.early = 0.0f;
    s.highCutHz = 24000.0f;
    reverb.prepare(48000.0);
    reverb.setSettings(s);
    Stereo in(9600);
    for (std::size_t i = 0; i < 4800; ++i)
        in.left[i] = in.right[i] = std::sin(0.01f * static_cast<float>(i)) * 0.5f;
    run(reverb, in);
    s.freeze = true;
    reverb.setSettings(s);
    const Stereo silence(48000);
    const auto first = run(reverb, silence);
    const auto later = run(reverb, silence);
    // A 0.3 s decay would fall by 60 dB per 0.3 s; frozen, the level holds.
    const float early = peakOf(first.left, 38400);
    const float late = peakOf(later.left, 38400);
    EXPECT_GT(early, 1.0e-3f);
    EXPECT_GT(late, 0.5f * early);
    EXPECT_LT(late, 2.0f * early);
}

TEST(RoomReverb, FullDuckingAndWidthZero)
{
    RoomReverb reverb;
    RoomReverb::Settings s;
    s.width = 0.0f;
    reverb.prepare(48000.0);
    reverb.setSettings(s);
    Stereo in(48000);
    std::fill(in.left.begin(), in.left.end(), 1.0f);
    std::fill(in.right.begin(), in.right.end(), 1.0f);
    const auto plain = run(reverb, in);
    for (std::size_t i = 0; i < plain.left.size(); ++i)
        ASSERT_EQ(plain.left[i], plain.right[i]) << i;
    RoomReverb ducked;
    s.ducking = 1.0f;
    ducked.prepare(48000.0);
    ducked.setSettings(s);
    const auto out = run(ducked, in);
    EXPECT_NEAR(out.left[40000] / plain.left[40000], 1.0f / 13.0f, 1.0e-3f);
}
