/*
 * Compares what the equalisers do to audio with the curves they report, and with each other where
 * two settings or two classes should give the same result. Gains are measured by sending a sine
 * through and taking its level after the start has died away. Comparisons between a used and a
 * freshly built equaliser check that no filter memory survives where it should be cleared. Bands
 * not under study are disabled or left flat so that they add nothing to the result.
 */
#include "DynamicsFiltersSignals.h"

#include "nq/dsp/filters/DynamicEq.h"
#include "nq/dsp/filters/GraphicEq.h"
#include "nq/dsp/filters/ParametricEq.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace nq::dsp::filters;
namespace sig = nq::test::signals;

// Takes any equaliser with a two-channel process and advances its filter memory, so callers pass a
// copy or a new object for each measurement.
double processedGainDb (auto& eq, double hz, double sampleRate = 48000.0)
{
    auto l = sig::sine (hz, sampleRate, 48000, 0.25f), r = l;
    eq.process (l, r);
    // The first half second is dropped to let the filters settle. The rest holds a whole number of
    // half cycles for any whole-hertz tone, so its level can be set against the sine's own, 0.25 /
    // sqrt(2), without an error from a cut cycle.
    return sig::toDb (sig::rms (std::span (l).subspan (24000)) / (0.25 / std::sqrt (2.0)));
}

TEST (GraphicEq, CentreFrequencyTables)
{
    const float octaves[] = { 31.5f, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000 };
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ (GraphicEq::centreFrequency (10, i), octaves[i]);
    EXPECT_EQ (GraphicEq::centreFrequency (10, 3), 250.0f);
    // An index past the end is held at the last band, so 99 of 10 bands answers 16 kHz and 40 of
    // 30 bands answers 20 kHz.
    EXPECT_EQ (GraphicEq::centreFrequency (10, 99), 16000.0f);
    EXPECT_EQ (GraphicEq::centreFrequency (30, 0), 25.0f);
    EXPECT_EQ (GraphicEq::centreFrequency (30, 16), 1000.0f);
    EXPECT_EQ (GraphicEq::centreFrequency (30, 40), 20000.0f);
}

TEST (GraphicEq, EachBandPeaksAtItsCentre)
{
    for (const std::size_t count : { 10u, 30u })
        for (std::size_t band = 0; band < count; ++band)
        {
            GraphicEq eq;
            eq.prepare (48000.0, count);
            eq.setGainDb (band, 6.0f);
            const double centre = std::min<double> (GraphicEq::centreFrequency (count, band), 0.45 * 48000.0);
            // The probes lie closer than the neighbouring bands, which are an octave (factor 2) or
            // about a third of an octave (1.26) away. This catches a peak that sits slightly off
            // its centre.
            const double step = count == 10 ? 1.25 : 1.08;
            EXPECT_NEAR (eq.magnitudeDb (centre), 6.0, 0.01) << count << " bands, band " << band;
            EXPECT_LT (eq.magnitudeDb (centre * step), 6.0);
            EXPECT_LT (eq.magnitudeDb (centre / step), 6.0);
        }
}

TEST (GraphicEq, ProcessingAgreesWithTheDisplayedCurve)
{
    GraphicEq eq;
    eq.prepare (48000.0, 10);
    eq.setGainDb (2, 9.0f);
    eq.setGainDb (6, -12.0f);
    for (const double hz : { 125.0, 400.0, 2000.0, 7000.0 })
    {
        GraphicEq copy = eq;
        // Reset clears the filter memory but must keep the gains, or the copy would no longer
        // match the curve of the original.
        copy.reset();
        EXPECT_NEAR (processedGainDb (copy, hz), eq.magnitudeDb (hz), 0.05) << hz;
    }
}

TEST (GraphicEq, BandAtZeroIsSkippedAndStartsCleanWhenRaised)
{
    const auto first = sig::noise (4800, 1.0f, 1), second = sig::noise (4800, 1.0f, 2),
               third = sig::noise (4800, 1.0f, 3);
    GraphicEq used;
    used.prepare (48000.0, 30);
    used.setGainDb (10, 6.0f);
    auto l = first, r = first;
    used.process (l, r);
    // The band holds memory of the first noise when it goes flat and then sits out the second. If
    // that memory were still there when the band is raised again, the third output would differ
    // from that of the new equaliser.
    used.setGainDb (10, 0.0f);
    l = second;
    r = second;
    used.process (l, r);
    EXPECT_EQ (l, second); // flat: nothing runs
    used.setGainDb (10, 6.0f);

    GraphicEq fresh;
    fresh.prepare (48000.0, 30);
    fresh.setGainDb (10, 6.0f);
    auto a = third, b = third, c = third, d = third;
    used.process (a, b);
    fresh.process (c, d);
    EXPECT_EQ (a, c);
}

TEST (ParametricEq, ProcessingAgreesWithTheStaticResponse)
{
    ParametricEq::Settings s;
    s.lowCut = { true, 100.0f, 48 };
    s.highCut = { true, 12000.0f, 24 };
    s.bands[0] = { true, ParametricEq::Band::bell, ParametricEq::Band::both, 800.0f, 6.0f, 1.0f };
    s.bands[1] = { true, ParametricEq::Band::highShelf, ParametricEq::Band::both, 5000.0f, -4.0f, 0.7f };
    s.bands[2] = { true, ParametricEq::Band::lowShelf, ParametricEq::Band::both, 250.0f, 3.0f, 0.7f };
    for (const double hz : { 60.0, 150.0, 800.0, 3000.0, 9000.0, 15000.0 })
    {
        ParametricEq eq;
        eq.setSettings (s);
        eq.prepare (48000.0);
        EXPECT_NEAR (processedGainDb (eq, hz), ParametricEq::magnitudeDb (s, hz, 48000.0), 0.05) << hz;
    }
    // At 800 Hz the bell supplies its 6 dB, and the cuts and shelves together may shift that by no
    // more than 0.2.
    EXPECT_NEAR (ParametricEq::magnitudeDb (s, 800.0, 48000.0), 6.0, 0.2);
}

TEST (ParametricEq, BellAtZeroIsInactiveButANotchIsNot)
{
    const auto input = sig::noise (2048);
    ParametricEq::Settings s; // eight enabled bells at 0 dB
    ParametricEq eq;
    eq.prepare (48000.0);
    eq.setSettings (s);
    auto l = input, r = input;
    eq.process (l, r);
    EXPECT_EQ (l, input);

    // A notch ignores the gain field, so it has to run even though the band's gain is still 0 dB.
    s.bands[3].type = ParametricEq::Band::notch;
    eq.setSettings (s);
    EXPECT_LT (processedGainDb (eq, 1000.0), -30.0);
    EXPECT_LT (ParametricEq::magnitudeDb (s, 1000.0, 48000.0), -60.0);
}

TEST (ParametricEq, SlopesAndQAreRoundedToWhatTheDesignBuilds)
{
    struct Pair
    {
        ParametricEq::Settings a, b;
    };
    ParametricEq::Settings base;
    // A flat bell would be skipped, and the two Q settings could then never differ. The gain of 5
    // dB keeps the band working.
    base.bands[0].gainDb = 5.0f;
    Pair pairs[3] = { { base, base }, { base, base }, { base, base } };
    // A slope of 36 is built as 24, a slope of 0 as 12, and a Q of 0.01 is raised to 0.05. The
    // static curve must round in the same way as the audio path.
    pairs[0].a.lowCut = { true, 300.0f, 36 };
    pairs[0].b.lowCut = { true, 300.0f, 24 };
    pairs[1].a.highCut = { true, 3000.0f, 0 };
    pairs[1].b.highCut = { true, 3000.0f, 12 };
    pairs[2].a.bands[0].q = 0.01f;
    pairs[2].b.bands[0].q = 0.05f;
    const auto input = sig::noise (4096);
    for (const auto& p : pairs)
    {
        ParametricEq x, y;
        x.setSettings (p.a);
        y.setSettings (p.b);
        x.prepare (48000.0);
        y.prepare (48000.0);
        auto l1 = input, r1 = input, l2 = input, r2 = input;
        x.process (l1, r1);
        y.process (l2, r2);
        // Near rather than equal: the smallest Q is a double that no float setting can hit exactly.
        for (std::size_t i = 0; i < input.size(); ++i)
            ASSERT_NEAR (l1[i], l2[i], 1.0e-5f) << i;
        EXPECT_NEAR (ParametricEq::magnitudeDb (p.a, 500.0, 48000.0), ParametricEq::magnitudeDb (p.b, 500.0, 48000.0),
                     1.0e-6);
    }
}

TEST (ParametricEq, ChangingTheChannelModeClearsTheBand)
{
    ParametricEq::Settings s;
    s.bands[0].gainDb = 9.0f;
    ParametricEq used;
    used.prepare (48000.0);
    used.setSettings (s);
    auto l = sig::noise (2048, 1.0f, 1), r = sig::noise (2048, 1.0f, 2);
    used.process (l, r);

    s.bands[0].channelMode = ParametricEq::Band::mid;
    // The first noise went through the band in stereo. Its memory has no meaning for a mid signal,
    // so the change must clear it for the output to equal that of a new equaliser.
    used.setSettings (s);
    ParametricEq fresh;
    fresh.prepare (48000.0);
    fresh.setSettings (s);
    auto a = sig::noise (2048, 1.0f, 3), b = sig::noise (2048, 1.0f, 4), c = a, d = b;
    used.process (a, b);
    fresh.process (c, d);
    EXPECT_EQ (a, c);
    EXPECT_EQ (b, d);

    // Mid processing leaves the side signal alone.
    const auto in1 = sig::noise (2048, 1.0f, 5), in2 = sig::noise (2048, 1.0f, 6);
    auto m1 = in1, m2 = in2;
    fresh.process (m1, m2);
    // Mid processing adds the same change to both channels, so their difference stays as it was
    // apart from rounding.
    for (std::size_t i = 0; i < in1.size(); ++i)
        ASSERT_NEAR (m1[i] - m2[i], in1[i] - in2[i], 1.0e-5f);
}

TEST (DynamicEq, WithoutRangeItIsTheStaticPeakingEq)
{
    DynamicEq dyn;
    ParametricEq stat;
    ParametricEq::Settings s;
    const float freqs[] = { 200.0f, 1000.0f, 5000.0f, 9000.0f };
    const float gains[] = { 4.0f, -6.0f, 0.0f, 3.0f };
    for (std::size_t b = 0; b < 4; ++b)
    {
        // The two band types order their fields differently: here Q comes before the gain, while
        // the parametric band puts the gain before Q. The last two values are the threshold and
        // the range, and a range of 0 switches the dynamic part off.
        dyn.setBand (b, { true, freqs[b], 1.5f, gains[b], -24.0f, 0.0f });
        s.bands[b] = { true, ParametricEq::Band::bell, ParametricEq::Band::both, freqs[b], gains[b], 1.5f };
    }
    for (std::size_t b = 4; b < 8; ++b)
        s.bands[b].enabled = false;
    dyn.prepare (48000.0);
    stat.prepare (48000.0);
    stat.setSettings (s);
    const auto input = sig::noise (4800);
    auto l1 = input, r1 = input, l2 = input, r2 = input;
    dyn.process (l1, r1);
    stat.process (l2, r2);
    EXPECT_EQ (l1, l2);
    EXPECT_EQ (r1, r2);
}

TEST (DynamicEq, DynamicGainFadesInOverTwelveDecibelsAboveTheThreshold)
{
    struct Case
    {
        float aboveDb, expectedDb, toleranceDb;
    };
    // The sine's amplitude stands for the detector level; the follower sits up to 1 dB below its peaks.
    const Case cases[] = {
        { -3.0f, 0.0f, 0.0f }, { 6.0f, 6.0f, 1.0f }, { 14.0f, 12.0f, 0.0f }, { 20.0f, 12.0f, 0.0f }
    };
    for (const auto& c : cases)
    {
        DynamicEq eq;
        const float amplitude = 0.25f;
        // An amplitude of 0.25 is about -12.04 dB, so a level 6 dB above needs a threshold of
        // about -18.04.
        const float threshold = 20.0f * std::log10 (amplitude) - c.aboveDb;
        eq.setBand (0, { true, 1000.0f, 1.5f, 0.0f, threshold, 12.0f });
        for (std::size_t b = 1; b < 4; ++b)
            eq.setBand (b, { false, 1000.0f, 1.5f, 0.0f, -24.0f, 0.0f });
        eq.prepare (48000.0);
        auto l = sig::sine (1000.0, 48000.0, 24000, amplitude), r = l;
        eq.process (l, r);
        EXPECT_NEAR (eq.getDynamicGainDb (0), c.expectedDb, c.toleranceDb) << c.aboveDb;
    }
}

TEST (DynamicEq, ChangesOfTwoHundredthsOfADecibelOrLessKeepTheCoefficients)
{
    // The first sample designs the bell at its static 3 dB; the dynamic part then
    // grows to the range. Below 0.02 dB the bell stays as it was designed.
    struct Case
    {
        float rangeDb;
        bool staysStatic;
    };
    for (const auto c : { Case { 0.015f, true }, Case { 0.05f, false } })
    {
        DynamicEq dyn;
        dyn.setBand (0, { true, 1000.0f, 1.5f, 3.0f, -60.0f, c.rangeDb });
        for (std::size_t b = 1; b < 4; ++b)
            dyn.setBand (b, { false, 1000.0f, 1.5f, 0.0f, -24.0f, 0.0f });
        dyn.prepare (48000.0);
        ParametricEq stat;
        ParametricEq::Settings s;
        s.bands[0] = { true, ParametricEq::Band::bell, ParametricEq::Band::both, 1000.0f, 3.0f, 1.5f };
        stat.prepare (48000.0);
        stat.setSettings (s);

        const auto input = sig::sine (1000.0, 48000.0, 9600, 0.5f);
        auto l1 = input, r1 = input, l2 = input, r2 = input;
        dyn.process (l1, r1);
        stat.process (l2, r2);
        // The reported gain reaches the full range in both cases, because the tone at about -6 dB
        // is far above the -60 dB threshold. The small change is withheld from the filter, not
        // from the reading.
        EXPECT_NEAR (dyn.getDynamicGainDb (0), c.rangeDb, 1.0e-6f);
        // Exact equality with the static 3 dB bell reveals whether the coefficients were ever
        // redesigned.
        EXPECT_EQ (l1 == l2, c.staysStatic) << c.rangeDb;
    }
}

TEST (DynamicEq, BandIndexAboveThreeMeansThree)
{
    DynamicEq a, b;
    const DynamicEq::Band band { true, 3000.0f, 2.0f, 6.0f, -24.0f, 0.0f };
    // Index 7 lands in the last band, and the reading below treats index 9 the same way.
    a.setBand (7, band);
    b.setBand (3, band);
    a.prepare (48000.0);
    b.prepare (48000.0);
    auto l1 = sig::noise (1024), r1 = l1, l2 = l1, r2 = l1;
    a.process (l1, r1);
    b.process (l2, r2);
    EXPECT_EQ (l1, l2);
    EXPECT_EQ (a.getDynamicGainDb (9), b.getDynamicGainDb (3));
}
} // namespace
