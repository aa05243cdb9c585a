#include "nq/dsp/delay/BucketBrigade.h"
#include "nq/dsp/delay/BucketBrigadeResidue.h"
#include "nq/dsp/filters/DividerNetwork.h"
#include "nq/dsp/nonlinear/DiodeClipper.h"
#include "nq/dsp/nonlinear/OpAmpStage.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <span>
#include <vector>

using namespace nq::dsp;

TEST (DiodeClipper, ForwardVoltsOfThePresets)
{
    struct Case
    {
        nonlinear::DiodeParameters diode;
        double volts;
    };
    for (const auto& c :
         { Case { nonlinear::DiodeParameters::silicon(), 0.5838 },
           Case { nonlinear::DiodeParameters::germanium(), 0.2089 }, Case { nonlinear::DiodeParameters::led(), 1.5833 },
           Case { nonlinear::DiodeParameters::mosfet(), 0.9166 } })
    {
        EXPECT_NEAR (nonlinear::DiodeClipper::forwardVolts (c.diode, 1), c.volts, 5e-5);
        EXPECT_NEAR (nonlinear::DiodeClipper::forwardVolts (c.diode, 2), 2 * c.volts, 1e-4);
    }
}

TEST (DiodeClipper, ClipsNearTheForwardVoltageAndPassesWithoutDiodes)
{
    nonlinear::DiodeClipper clipper;
    clipper.build ({});
    EXPECT_NEAR (clipper.processSample (0.0f), 0.0f, 1e-4f);
    EXPECT_NEAR (clipper.processSample (0.05f), 0.05f, 1e-3f);
    EXPECT_GT (clipper.processSample (10.0f), 0.5f);
    EXPECT_LT (clipper.processSample (10.0f), 0.8f);
    EXPECT_NEAR (clipper.processSample (-10.0f), -clipper.processSample (10.0f), 1e-4f);
    EXPECT_EQ (clipper.processSample (100.0f), clipper.processSample (13.0f)); // clamped to the last entry

    nonlinear::DiodeClipper::Design open;
    open.forwardDiodes = 0;
    open.reverseDiodes = 0;
    clipper.build (open);
    for (float x : { -11.0f, -1.0f, 0.3f, 7.5f })
        EXPECT_NEAR (clipper.processSample (x), x, 1e-3f);
}

TEST (OpAmpStage, UnityGainIsOnlyTheRailSaturation)
{
    nonlinear::OpAmpStage stage;
    stage.prepare (48000.0, {});
    for (float x : { 0.1f, 1.0f, 4.0f, -9.0f, 3.0f })
        EXPECT_NEAR (stage.processSample (x), 4.5f * std::tanh (x / 4.5f), 1e-6f);
}

TEST (OpAmpStage, GainSettlesToTheClosedLoopGain)
{
    nonlinear::OpAmpStage stage;
    nonlinear::OpAmpStage::Design design;
    design.gainDb = 20.0;
    design.railVolts = 1000.0;
    stage.prepare (48000.0, design);
    float y = 0.0f;
    for (int i = 0; i < 2000; ++i)
        y = stage.processSample (0.01f);
    EXPECT_NEAR (y, 0.1f, 1e-4f);
}

TEST (BucketBrigade, RingSizesAndDelay)
{
    delay::BucketBrigade bbd;
    for (auto [stages, ring] : std::vector<std::pair<int, std::size_t>> { { 0, 3 }, { 1, 3 }, { 1024, 514 } })
    {
        bbd.prepare (48000.0, { stages, 0.0, 9.0, 1.0 });
        EXPECT_EQ (bbd.getRingSize(), ring);
    }
    EXPECT_DOUBLE_EQ (bbd.delayFor (10000.0), 0.0512);
    EXPECT_EQ (bbd.delayFor (0.0), 0.0);
    EXPECT_EQ (bbd.delayFor (-5.0), 0.0);

    delay::BucketBrigade unprepared;
    EXPECT_EQ (unprepared.process (1.0, 10000.0), 0.0);
}

TEST (BucketBrigade, DelaysByHalfTheStagesPerClockAndHoldsAtClockZero)
{
    delay::BucketBrigade bbd;
    bbd.prepare (48000.0, { 1024, 0.0, 9.0, 2.0 });
    EXPECT_DOUBLE_EQ (bbd.process (1.0, 10000.0), 4.5 * 2.0); // the idle level until the signal arrives

    bbd.reset (0.0);
    // A step arrives after 0.0512 s = 2457.6 samples at 48 kHz, give or take two clock ticks (4.8 samples each).
    int firstRise = -1;
    for (int i = 0; i < 4000; ++i)
        if (bbd.process (1.0, 10000.0) > 1.0 && firstRise < 0)
            firstRise = i;
    EXPECT_NEAR (firstRise, 2457.6, 10.0);

    // Clock 0: the output holds whatever the input does.
    const double held = bbd.process (1.0, 10000.0);
    for (double x : { 5.0, -3.0, 0.0 })
        EXPECT_EQ (bbd.process (x, 0.0), held);
}

TEST (BucketBrigadeResidue, TheClockLeaksAsASineFadingOutTowardsHalfTheRate)
{
    struct Case
    {
        double clockHz, amplitude;
    };
    // At 1 kHz: full up to 0.4 cycles a sample, half at 0.45, none from 0.5 on.
    for (const auto& c : { Case { 37.0, 1.0 }, Case { 130.0, 1.0 }, Case { 399.0, 1.0 }, Case { 450.0, 0.5 },
                           Case { 500.0, 0.0 }, Case { 700.0, 0.0 } })
    {
        delay::BucketBrigadeResidue residue;
        residue.prepare (1000.0, 0.0, 0.25);
        const double ticks = c.clockHz / 1000.0;
        for (int n = 1; n <= 2000; ++n)
        {
            const double turn = std::fmod (n * ticks, 1.0);
            ASSERT_NEAR (residue.next (c.clockHz), 0.25 * c.amplitude * std::sin (2.0 * std::numbers::pi * turn),
                         1.0e-9)
                << c.clockHz << " Hz, sample " << n;
        }
    }
}

TEST (BucketBrigadeResidue, ARunGivesWhatSampleBySampleGivesToTheBit)
{
    // Hiss and leakage (and hiss alone) over a clock gliding from 0 through half the rate and back,
    // with clocks that leak nothing between (stopped, negative, not a number, infinite): each run, of any
    // length, as its samples one by one, and both run on alike afterwards.
    std::vector<double> clockHz;
    for (int n = 0; n < 3000; ++n)
        clockHz.push_back (n % 97 == 5    ? -20.0
                           : n % 89 == 7  ? std::nan ("")
                           : n % 83 == 3  ? std::numeric_limits<double>::infinity()
                           : n % 79 == 11 ? 0.0
                                          : 600.0 * std::sin (std::numbers::pi * n / 1500.0));
    for (const double leakage : { 0.25, 0.0 })
        for (const std::size_t run : { std::size_t { 1 }, std::size_t { 5 }, std::size_t { 16 }, std::size_t { 37 } })
        {
            delay::BucketBrigadeResidue bySample, byRun;
            bySample.prepare (1000.0, 0.01, leakage);
            byRun.prepare (1000.0, 0.01, leakage);
            std::vector<double> out (clockHz.size());
            for (std::size_t at = 0; at < clockHz.size(); at += run)
            {
                const std::size_t n = std::min (run, clockHz.size() - at);
                byRun.next (std::span { clockHz }.subspan (at, n), std::span { out }.subspan (at, n));
            }
            for (std::size_t i = 0; i < clockHz.size(); ++i)
                ASSERT_EQ (std::bit_cast<std::uint64_t> (out[i]),
                           std::bit_cast<std::uint64_t> (bySample.next (clockHz[i])))
                    << "runs of " << run << ", sample " << i;
            ASSERT_EQ (byRun.next (250.0), bySample.next (250.0)) << "runs of " << run;
        }
}

TEST (BucketBrigade, FastClockAveragesSeveralTicksPerSample)
{
    delay::BucketBrigade bbd;
    bbd.prepare (1000.0, { 4, 0.0, 9.0, 1.0 });
    bbd.reset (0.0);
    // Clock 4 kHz at 1 kHz: four ticks per sample; a 2-stage delay is 0.5 ms, inside one sample.
    double y = 0.0;
    for (int i = 0; i < 4; ++i)
        y = bbd.process (1.0, 4000.0);
    EXPECT_NEAR (y, 1.0, 1e-12);
    EXPECT_GT (bbd.process (2.0, 4000.0), 1.0);
}

TEST (BucketBrigade, OutputsAheadAndInputsBehindGiveWhatProcessGives)
{
    // A delay's feedback: each input is worked out from the output before it. Runs of several
    // lengths, outputs first and inputs after, against process sample by sample, at a clock that
    // sweeps from none to three ticks a sample, clipping at the buckets' range: the same outputs to
    // the bit. A run that would tick as often as the ring has buckets is refused and, moving nothing,
    // goes through process.
    constexpr std::size_t samples = 600;
    const auto clockAt = [] (std::size_t i) { return 1500.0 + 1500.0 * std::sin (0.05 * static_cast<double> (i)); };
    const auto inputFor = [] (std::size_t i, double lastOut)
    { return 4.5 + 3.0 * std::sin (0.3 * static_cast<double> (i)) + 0.9 * (lastOut - 4.5); };
    const auto prepared = []
    {
        delay::BucketBrigade bbd;
        bbd.prepare (1000.0, { 24, 2.0, 7.0, 1.0 });
        return bbd;
    };
    auto bySample = prepared();
    std::vector<double> expected (samples);
    double last = 4.5;
    for (std::size_t i = 0; i < samples; ++i)
        last = expected[i] = bySample.process (inputFor (i, last), clockAt (i));
    for (const std::size_t run : { std::size_t { 1 }, std::size_t { 2 }, std::size_t { 4 }, std::size_t { 40 } })
    {
        auto bbd = prepared();
        std::size_t refused = 0;
        last = 4.5;
        for (std::size_t at = 0; at < samples; at += run)
        {
            const std::size_t n = std::min (run, samples - at);
            std::vector<double> clocks (n), out (n), in (n);
            for (std::size_t i = 0; i < n; ++i)
                clocks[i] = clockAt (at + i);
            if (!bbd.readAhead (clocks, out))
            {
                ++refused;
                for (std::size_t i = 0; i < n; ++i)
                    last = out[i] = bbd.process (inputFor (at + i, last), clocks[i]);
            }
            else
            {
                for (std::size_t i = 0; i < n; ++i)
                    last = in[i] = inputFor (at + i, i == 0 ? last : out[i - 1]);
                last = out[n - 1];
                bbd.writeBehind (in);
            }
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_EQ (out[i], expected[at + i]) << "runs of " << run << ", sample " << at + i;
        }
        // Room for twelve ticks: runs of one and two always fit, of four while the clock is slow,
        // of forty never.
        const std::size_t runs = samples / run;
        if (run <= 2)
            EXPECT_EQ (refused, 0u) << "runs of " << run;
        else if (run == 4)
        {
            EXPECT_GT (refused, 0u);
            EXPECT_LT (refused, runs);
        }
        else
            EXPECT_EQ (refused, runs);
    }
}

TEST (DividerNetwork, AttenuatesAndCompensates)
{
    filters::DividerNetwork divider;
    divider.prepare (48000.0, {});
    EXPECT_EQ (divider.processSample (0.7f), 0.7f); // no resistors: passes unchanged

    divider.prepare (48000.0, { 100e3, 0.0, 100e3, 0.0 });
    EXPECT_FLOAT_EQ (divider.processSample (1.0f), 0.5f);

    // Exactly compensated (R1 C1 = R2 C2): flat at every frequency.
    divider.prepare (48000.0, { 1e6, 10e-12, 1e6, 10e-12 });
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR (divider.processSample (i % 2 == 0 ? 1.0f : -1.0f), i % 2 == 0 ? 0.5f : -0.5f, 1e-5f);

    // A bright cap across R1 lets highs through unattenuated.
    divider.prepare (48000.0, { 470e3, 1e-9, 100e3, 0.0 });
    float last = 0.0f;
    for (int i = 0; i < 200; ++i)
        last = divider.processSample (i % 2 == 0 ? 1.0f : -1.0f);
    EXPECT_GT (std::abs (last), 0.8f * 1.0f);
}
