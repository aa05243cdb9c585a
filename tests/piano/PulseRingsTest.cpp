/*
 * Checks the delay rings that carry short pulses to the knock points, the ports and the frame.
 * prepare sizes the rings for a rate, schedule adds a pulse ahead of the read position, and read
 * hands out the next samples and moves on while countdown tells how far ahead the last pulse ends.
 * The first test follows a knock's timing, shape and area at six rates; the second covers the
 * scaling of the other rings and their clearing after reading.
 */
#include "nq/piano/engine/PulseRings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace nq::piano;

namespace
{
/** Reads sections of 256 until the countdown runs out and returns the knock point 0 signal. */
std::vector<float> readKnock (PulseRings& rings, std::size_t samples)
{
    // Reads whole sections, so the result can be longer than asked: 300 samples give 512. The
    // knock buffers are zeroed before each read, so a read that finds nothing contributes silence
    // and not the previous section again.
    auto knocks = std::make_unique<PulseRings::SectionBuffers4>();
    auto ports = std::make_unique<PulseRings::SectionBuffers12>();
    std::array<float, PulseRings::maxSection> frame {};
    std::vector<float> out;
    while (out.size() < samples)
    {
        *knocks = {};
        rings.read (PulseRings::maxSection, *knocks, *ports, frame);
        out.insert (out.end(), (*knocks)[0].begin(), (*knocks)[0].end());
    }
    return out;
}
} // namespace

TEST (PulseRings, TheReleaseKnockArrivesWholeAndOnTimeAtEveryRate)
{
    const struct
    {
        double rate;
        std::size_t length;
    } cases[] { { 44100.0, 2048 },  { 48000.0, 2048 },  { 96000.0, 2048 },
                { 192000.0, 2048 }, { 352800.0, 8192 }, { 384000.0, 8192 } };
    for (const auto& c : cases)
    {
        PulseRings rings;
        rings.prepare (c.rate);
        EXPECT_EQ (rings.length(), c.length) << c.rate;

        // Start the pulse away from the ring's first slot so a wrap would show.
        auto knocks = std::make_unique<PulseRings::SectionBuffers4>();
        auto ports = std::make_unique<PulseRings::SectionBuffers12>();
        std::array<float, PulseRings::maxSection> frame {};
        rings.read (100, *knocks, *ports, frame);

        const double width = 0.005, delay = PulseRings::longestDelay;
        rings.schedule (PulseRings::Target::knock, 0, width, 1.0f, delay);
        const auto d = (std::size_t) (delay * c.rate);
        // Both lengths are cut to whole samples: 5 ms at 44.1 kHz is 220.5 and becomes 220. The
        // limit keeps delay plus width one section of 256 short of the ring's length, so a pulse
        // cannot run into slots that are being read.
        const auto m = std::min ((std::size_t) (width * c.rate), c.length - 256 - d);
        EXPECT_EQ (rings.countdown(), (std::int32_t) (d + m)) << c.rate;

        // 512 samples more than the pulse needs, to see that silence follows it.
        const auto signal = readKnock (rings, d + m + 512);
        double sum = 0.0;
        for (std::size_t s = 0; s < signal.size(); ++s)
        {
            // Exact zero outside and strictly positive inside: the first and last samples of the
            // pulse must not fall on the zeros of the cosine.
            if (s < d || s >= d + m)
                ASSERT_EQ (signal[s], 0.0f) << c.rate << " Hz, sample " << s;
            else
                ASSERT_GT (signal[s], 0.0f) << c.rate << " Hz, sample " << s;
            sum += signal[s];
        }
        EXPECT_NEAR (sum, 1.0, 1e-4) << c.rate;
        // A raised cosine: symmetric, largest in the middle.
        EXPECT_NEAR (signal[d], signal[d + m - 1], 1e-7) << c.rate;
        // A raised cosine peaks at twice its mean. With area 1 over m samples the mean is 1/m, so
        // 240 samples at 48 kHz peak near 0.0083.
        EXPECT_NEAR (signal[d + m / 2], 2.0f / (float)m, 1e-3f / (float)m) << c.rate;
    }
}

TEST (PulseRings, PortAndFrameRingsScaleByTheRateAndReadingClearsThem)
{
    const double rate = 48000.0;
    PulseRings rings;
    rings.prepare (rate);
    // One millisecond is 48 samples here, well inside a single read. Unlike a knock, whose samples
    // sum to its amount, these sums grow with the rate: 0.5 x 48000 = 24000 for the port, and a
    // further factor of 20 for the frame.
    rings.schedule (PulseRings::Target::port, 7, 0.001, 0.5f, 0.0);
    rings.schedule (PulseRings::Target::frame, 0, 0.001, 0.25f, 0.0);

    auto knocks = std::make_unique<PulseRings::SectionBuffers4>();
    auto ports = std::make_unique<PulseRings::SectionBuffers12>();
    std::array<float, PulseRings::maxSection> frame {};
    (*ports)[7].fill (1.0f);
    EXPECT_TRUE (rings.read (256, *knocks, *ports, frame));
    double portSum = 0.0, frameSum = 0.0;
    for (std::size_t s = 0; s < 256; ++s)
    {
        portSum += (*ports)[7][s] - 1.0f; // added to what the ports already carry
        frameSum += frame[s];
        EXPECT_EQ ((*ports)[3][s], 0.0f);
    }
    EXPECT_NEAR (portSum, 0.5 * rate, 0.5);
    EXPECT_NEAR (frameSum, 20.0 * 0.25 * rate, 2.0);
    EXPECT_LE (rings.countdown(), 0);

    // Once the countdown has run out nothing is read; a full turn later the slots read before are empty.
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE (rings.read (256, *knocks, *ports, frame));
    // One read and seven more make 2048 samples, the whole ring at this rate. A knock of zero
    // width and strength adds no sound but restarts the countdown, so the next read really visits
    // the old slots.
    rings.schedule (PulseRings::Target::knock, 1, 0.0, 0.0f, 0.0);
    (*ports)[7].fill (0.0f);
    ASSERT_TRUE (rings.read (256, *knocks, *ports, frame));
    // The port was zeroed by hand, so anything left in its ring would show. The frame was not, so
    // its zeros must come from read itself.
    for (std::size_t s = 0; s < 256; ++s)
        ASSERT_TRUE ((*ports)[7][s] == 0.0f && frame[s] == 0.0f) << s;
}
