/*
 * Exercises a bank of decaying modes that short contacts set ringing. A design is given to
 * prepare, which fixes the mode frequencies and the tail; strike then starts a voice for each
 * contact, and process renders the voices and the ringing modes into left and right. A voice ends
 * soon after its contact, while the bank stays active until the tail has run out. Seeds make
 * contacts repeatable, so several tests compare output bit for bit.
 */
#include "nq/piano/engine/ActionResonator.h"
#include "nq/piano/engine/ChorusKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using nq::piano::ActionResonator;

namespace
{
constexpr double rate = 48000.0;

// The fixed seed lets two banks built from this design sound the same. The longer decay, 0.1 s at
// the low end, is the one the expected tail is worked out from.
ActionResonator::Design plainDesign (std::size_t modes = 16)
{
    ActionResonator::Design d;
    d.modeCount = modes;
    d.lowHz = 200.0;
    d.highHz = 3000.0;
    d.lowDecay = 0.1;
    d.highDecay = 0.04;
    d.seed = 7;
    return d;
}

ActionResonator::Contact contactAt (float level, double duration, double delay = 0.0, std::uint32_t seed = 99)
{
    ActionResonator::Contact c;
    c.level = level;
    c.duration = duration;
    c.delay = delay;
    c.position = 0.3f;
    c.seed = seed;
    return c;
}

std::vector<float> run (ActionResonator& r, std::size_t samples)
{
    // The buffers start at zero, so what comes back is the bank's output alone, with both channels
    // summed.
    std::vector<float> left (samples, 0.0f), right (samples, 0.0f);
    r.process (left, right, 1.0f);
    for (std::size_t i = 0; i < samples; ++i)
        left[i] += right[i];
    return left;
}
} // namespace

TEST (ActionResonator, ModeCountIsClampedAndFrequenciesStayInRangeAndBelowTheLimit)
{
    const struct
    {
        // Requests outside 2 to 32 modes are clamped. The last case asks for 60 kHz, above half
        // the sample rate, so there the upper limit is 0.45 * 48000 = 21600 Hz.
        std::size_t requested, used;
        double highHz;
    } cases[] { { 1, 2, 3000.0 }, { 40, 32, 3000.0 }, { 24, 24, 3000.0 }, { 32, 32, 60000.0 } };
    for (const auto& c : cases)
    {
        auto r = std::make_unique<ActionResonator>();
        auto d = plainDesign (c.requested);
        d.highHz = c.highHz;
        r->prepare (rate, d);
        ASSERT_EQ (r->getModeCount(), c.used) << c.requested;
        for (std::size_t j = 0; j < r->getModeCount(); ++j)
        {
            EXPECT_GE (r->getFrequency (j), 200.0f * 0.999f);
            EXPECT_LE (r->getFrequency (j), std::min (c.highHz, 0.45 * rate) * 1.001);
        }
        // Preparing alone must not make the bank active; only a contact does.
        EXPECT_FALSE (r->isActive());
    }
}

TEST (ActionResonator, AZeroLengthContactLastsFourSamplesAndTheTailThenStops)
{
    auto r = std::make_unique<ActionResonator>();
    r->prepare (rate, plainDesign());
    // 0.1 * 2.2 * 48000 is 10560 samples, so right after the strike 4 + 10560 are left.
    const auto tail = (std::int32_t) (0.1 * 2.2 * rate);
    EXPECT_EQ (r->getTail(), tail);

    r->strike (contactAt (1.0f, 0.0));
    EXPECT_EQ (r->getActiveVoiceCount(), 1);
    EXPECT_EQ (r->getRemaining(), 4 + tail);
    run (*r, 4);
    EXPECT_EQ (r->getActiveVoiceCount(), 1); // the pulse's last, falling step is still to come
    run (*r, 1);
    EXPECT_EQ (r->getActiveVoiceCount(), 0);

    // The modes ring on for the tail, then the bank stops adding anything.
    const auto ringing = run (*r, (std::size_t) (r->getRemaining() - 100));
    float lastPeak = 0.0f;
    for (std::size_t i = ringing.size() - 200; i < ringing.size(); ++i)
        lastPeak = std::max (lastPeak, std::abs (ringing[i]));
    EXPECT_GT (lastPeak, 0.0f);
    run (*r, 100);
    EXPECT_FALSE (r->isActive());
    const auto after = run (*r, 256);
    for (float v : after)
        ASSERT_EQ (v, 0.0f);
}

TEST (ActionResonator, DelayedContactStartsOnItsSample)
{
    auto r = std::make_unique<ActionResonator>();
    r->prepare (rate, plainDesign());
    r->strike (contactAt (1.0f, 0.002, 0.01));
    const auto out = run (*r, 1000);
    // The delay of 0.01 s is 480 samples: samples 0 to 479 must be exactly zero, and 480 is the
    // first to sound.
    for (std::size_t i = 0; i < 480; ++i)
        ASSERT_EQ (out[i], 0.0f) << i;
    EXPECT_NE (out[480], 0.0f);
    for (float v : out)
        ASSERT_TRUE (std::isfinite (v));

    // In sections of any length, ending just before, on or after the start, the same samples.
    for (const std::size_t section : { 1, 7, 256, 479, 480, 481 })
    {
        auto split = std::make_unique<ActionResonator>();
        split->prepare (rate, plainDesign());
        split->strike (contactAt (1.0f, 0.002, 0.01));
        split->strike (contactAt (0.5f, 0.001, 0.004, 3));
        // The whole render reuses a reset bank while the split one is new, so a reset must also
        // leave nothing behind from earlier strikes. The second contact, 192 samples in, starts
        // before the first.
        r->reset();
        r->strike (contactAt (1.0f, 0.002, 0.01));
        r->strike (contactAt (0.5f, 0.001, 0.004, 3));
        const auto whole = run (*r, 1000);
        std::vector<float> parts;
        while (parts.size() < whole.size())
        {
            // The last section is shortened to fit: 1000 samples in sevens leave one of 6.
            const auto part = run (*split, std::min (section, whole.size() - parts.size()));
            parts.insert (parts.end(), part.begin(), part.end());
        }
        // Compares bits rather than values, so even a rounding difference caused by where a
        // section ends would fail.
        EXPECT_EQ (std::memcmp (parts.data(), whole.data(), whole.size() * sizeof (float)), 0) << section;
    }
}

TEST (ActionResonator, IgnoresEmptyContactsAndUnpreparedBanks)
{
    auto unprepared = std::make_unique<ActionResonator>();
    unprepared->strike (contactAt (1.0f, 0.001));
    EXPECT_FALSE (unprepared->isActive());

    auto r = std::make_unique<ActionResonator>();
    r->prepare (rate, plainDesign());
    // NaN is neither above nor below zero, so a test for level <= 0 alone would let it through.
    for (float level : { 0.0f, -1.0f, std::nanf ("") })
        r->strike (contactAt (level, 0.001));
    EXPECT_FALSE (r->isActive());
    EXPECT_EQ (r->getActiveVoiceCount(), 0);
}

TEST (ActionResonator, BandsEmphasiseTheirModesWithFallingWeights)
{
    auto r = std::make_unique<ActionResonator>();
    r->prepare (rate, plainDesign());
    const std::size_t j = 8;
    const float f = r->getFrequency (j);

    auto c = contactAt (1.0f, 0.001);
    r->strike (c);
    const float plain = r->getLastAmplitude (j);
    // The later checks divide by this amplitude, so it must not be zero.
    ASSERT_NE (plain, 0.0f);

    // Same seed and position: the same amplitudes again.
    r->strike (c);
    EXPECT_EQ (r->getLastAmplitude (j), plain);

    // The weight goes by place: 1, 0.6, 0.35. A band at 1 Hz is too far away to touch the mode but
    // still uses up its place. The negative band uses none, so the first f after it gets the full
    // weight, and the second f adds nothing: the result is 1, not 1.6.
    const struct
    {
        std::array<float, 3> bands;
        float weight;
    } cases[] { { { f, 0.0f, 0.0f }, 1.0f },
                { { 1.0f, f, 0.0f }, 0.6f },
                { { 1.0f, 1.0f, f }, 0.35f },
                { { -5.0f, f, f }, 1.0f } };
    for (const auto& k : cases)
    {
        c.bands = k.bands;
        r->strike (c);
        EXPECT_NEAR (r->getLastAmplitude (j) / plain, k.weight, 1e-5f) << k.weight;
    }

    // A band an octave away leaves almost nothing of the mode.
    c.bands = { 2.0f * f, 0.0f, 0.0f };
    r->strike (c);
    EXPECT_LT (std::abs (r->getLastAmplitude (j) / plain), 1e-4f);

    // Another seed varies the amplitudes.
    c.bands = {};
    // The bands were cleared first, so the seed is the only thing that differs from the contact
    // behind plain.
    c.seed = 12345;
    r->strike (c);
    EXPECT_NE (r->getLastAmplitude (j), plain);
}

TEST (ActionResonator, ASixtyFifthContactReusesAVoice)
{
    auto r = std::make_unique<ActionResonator>();
    r->prepare (rate, plainDesign());
    for (int k = 0; k < 64; ++k)
        r->strike (contactAt (1.0f, 0.05, 0.0, (std::uint32_t)k + 1));
    EXPECT_EQ (r->getActiveVoiceCount(), 64);
    // Each contact lasts 0.05 s, or 2400 samples, so after 10 samples all 64 voices are still busy
    // and the next strike has to take one over.
    run (*r, 10);
    r->strike (contactAt (1.0f, 0.05, 0.0, 500));
    EXPECT_EQ (r->getActiveVoiceCount(), 64);
    const auto out = run (*r, 4800);
    for (float v : out)
        ASSERT_TRUE (std::isfinite (v));
    // 4800 samples outlast every contact but not the tail of 10560, so the voices are gone while
    // the modes may still ring.
    EXPECT_EQ (r->getActiveVoiceCount(), 0);
}

// The two builds of the bank must give the same samples to the bit: every count of mode groups, contacts that
// overlap, wait, end and are cut while others sound, in sections of uneven length.
TEST (ActionResonator, BothKernelPathsRingAlikeToTheBit)
{
    using nq::piano::KernelPath;
    const auto renderWith = [] (KernelPath path, std::size_t modes)
    {
        // The path is chosen before the bank is prepared, so preparing and rendering both run
        // under it.
        nq::piano::useKernelPath (path);
        auto r = std::make_unique<ActionResonator>();
        r->prepare (rate, plainDesign (modes));
        std::vector<float> out;
        for (std::size_t section = 0; section < 60; ++section)
        {
            for (std::uint32_t k = 0; k < 12; ++k)
            {
                // Contacts last 0.5 to 2.5 ms and wait up to 7.7 ms, about 370 samples. That is
                // longer than the longest section, so some start one or more sections after their
                // strike. No seed is used twice.
                auto c = contactAt (0.5f + 0.1f * (float)k, 0.0005 * (1 + k % 5), 0.0007 * k,
                                    (std::uint32_t) (section * 12 + k + 1));
                c.noise = 0.2f * (float)(k % 4);
                r->strike (c);
            }
            // Lengths run through 37, 66, 95 and so on up to 211, then start over.
            const std::size_t n = 37 + 29 * (section % 7);
            std::vector<float> left (n, 0.0f), right (n, 0.0f);
            r->process (left, right, 0.7f);
            // Left and right are kept apart, since a difference between the channels could vanish
            // in a sum.
            out.insert (out.end(), left.begin(), left.end());
            out.insert (out.end(), right.begin(), right.end());
        }
        return out;
    };
    const auto detected = nq::piano::detectedKernelPath();
    // Covers the smallest and largest bank. 2, 13 and 30 are not multiples of four, so they leave
    // a group of four or more partly filled.
    for (const std::size_t modes : { 2, 13, 24, 30, 32 })
    {
        const auto baseline = renderWith (KernelPath::baseline, modes);
        const auto fast = renderWith (detected, modes);
        // The sizes must match before the comparison below, which reads as many bytes from fast as
        // baseline holds.
        ASSERT_EQ (fast.size(), baseline.size());
        float peak = 0.0f;
        for (float v : baseline)
            peak = std::max (peak, std::abs (v));
        // Two silent renders would also match, so the baseline has to contain some sound.
        EXPECT_GT (peak, 0.0f) << modes;
        EXPECT_EQ (std::memcmp (fast.data(), baseline.data(), baseline.size() * sizeof (float)), 0) << modes;
    }
    nq::piano::useKernelPath (detected);
}
