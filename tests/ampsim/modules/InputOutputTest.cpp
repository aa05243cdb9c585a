/*
 * Tests the two ends of the rig: the input module with its trim, high-pass, mute, level meter and
 * tuner feed, and the output module with its gain, limiter and meters. Both live in one host and
 * are prepared together; blocks go through run and are changed in place. The tuner works in two
 * steps, with processing queuing samples and update consuming them, and the tests pass update the
 * time in milliseconds, so holding a reading can be checked without waiting.
 */
#include "../cab/ModuleTestHost.h"

#include "nq/ampsim/io/InputModule.h"
#include "nq/ampsim/io/OutputModule.h"
#include "nq/test/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

namespace
{
// The host owns both modules, and the accessors look them up by position, so input must stay first
// in makeModules. The host is complete before the constructor body prepares them.
struct Ends
{
    ModuleTestHost host { makeModules (std::make_unique<InputModule>(), std::make_unique<OutputModule>()) };
    InputModule& input() { return host.module<InputModule> (0); }
    OutputModule& output() { return host.module<OutputModule> (1); }

    explicit Ends (double rate = 48000.0)
    {
        input().prepare (rate, 512);
        output().prepare (rate, 512);
    }
};

// The phase is computed from the index in double, so long signals gather no rounding drift.
std::vector<float> sine (size_t length, float hz, float amplitude, double rate = 48000.0)
{
    std::vector<float> v (length);
    for (size_t i = 0; i < length; ++i)
        v[i] = amplitude * (float)std::sin (2.0 * std::numbers::pi * hz * (double)i / rate);
    return v;
}

/** Feeds the input module in blocks of 512. */
void feed (InputModule& input, const std::vector<float>& signal)
{
    // The last block may be shorter: 4097 samples make eight blocks of 512 and one of a single
    // sample. The processed copies are dropped, so tests that need the output call run themselves.
    for (size_t start = 0; start < signal.size(); start += 512)
    {
        std::vector<float> block (signal.begin() + (long)start,
                                  signal.begin() + (long)std::min (signal.size(), start + 512));
        run (input, block);
    }
}
} // namespace

TEST (InputOutput, IdentitiesParametersAndPanels)
{
    Ends ends;
    EXPECT_EQ (ends.input().getInfo().id, "input");
    EXPECT_EQ (ends.input().getInfo().type, ModuleInfo::Type::input);
    EXPECT_EQ (ends.output().getInfo().id, "output");
    EXPECT_EQ (ends.output().getInfo().type, ModuleInfo::Type::output);
    EXPECT_FALSE (ends.input().getInfo().hasBypass());
    EXPECT_FALSE (ends.output().getInfo().hasBypass());
    // The default is stored as 0 to 1 and has to be converted back before it can be compared in
    // dB.
    EXPECT_FLOAT_EQ (
        ends.host.parameter ("output.gain")->convertFrom0to1 (ends.host.parameter ("output.gain")->getDefaultValue()),
        -3.0f);
    EXPECT_EQ (ends.host.parameter ("output.limiter")->getDefaultValue(), 1.0f);
    EXPECT_EQ (ends.host.parameter ("input.mute")->getDefaultValue(), 0.0f);

    const auto in = ends.input().describe().sections.at (0);
    ASSERT_EQ (in.controls.size(), 3u);
    EXPECT_EQ (in.controls[1].kind, nq::plugins::ui::Control::meter);
    EXPECT_EQ (in.controls[2].parameterId, "input.mute");
    const auto out = ends.output().describe().sections.at (0);
    ASSERT_EQ (out.controls.size(), 4u);
    EXPECT_EQ (out.controls[2].kind, nq::plugins::ui::Control::reductionMeter);
    EXPECT_EQ (out.controls[2].text, "GR");
    // -100 dB is the meters' reading for silence, and also what they show before any audio.
    EXPECT_EQ (out.controls[3].meterValue(), -100.0f);
}

TEST (InputOutput, EmptyBlocksReadSilenceAndFeedNothing)
{
    Ends ends;
    // A loud block comes first, so that the -100 read later is a real change and not the starting
    // value.
    auto loud = sine (512, 200.0f, 0.5f);
    run (ends.input(), loud);
    EXPECT_GT (ends.input().getLevelDb(), -20.0f);
    // Empties the tuner's queue, so that a count of 0 afterwards shows the empty block added
    // nothing.
    ends.input().getTuner().update (0);

    std::vector<float> none;
    run (ends.input(), none);
    EXPECT_EQ (ends.input().getLevelDb(), -100.0f);
    EXPECT_EQ (ends.input().getTuner().getNumWaiting(), 0);

    std::vector<float> l, r;
    run (ends.output(), l, &r);
    EXPECT_EQ (ends.output().getLevelDb(), -100.0f);
}

TEST (InputOutput, MuteSilencesTheRigWhileLevelAndTunerFollow)
{
    Ends ends;
    ends.host.raw ("input.mute") = 1.0f;
    auto block = sine (512, 440.0f, 0.3f);
    run (ends.input(), block);
    for (const float s : block)
        ASSERT_EQ (s, 0.0f);
    // An amplitude of 0.3 is about -10.5 dB. Level and tuner must therefore take the signal before
    // mute clears it.
    EXPECT_GT (ends.input().getLevelDb(), -15.0f);
    EXPECT_EQ (ends.input().getTuner().getNumWaiting(), 512);
}

TEST (InputOutput, HighPassRemovesSubsonicContent)
{
    Ends ends;
    // One second of constant signal lets the high-pass settle; the tail then continues from the
    // same filter state.
    std::vector<float> dc (48000, 0.5f);
    feed (ends.input(), dc);
    std::vector<float> tail (512, 0.5f);
    run (ends.input(), tail);
    // From 0.5 down to 0.0001 is a reduction of about 74 dB.
    EXPECT_LT (std::abs (tail.back()), 1.0e-4f);

    // A 1 kHz tone passes at its level, with the +6 dB trim applied.
    ends.host.raw ("input.gain") = 6.0f;
    auto tone = sine (4800, 1000.0f, 0.25f);
    feed (ends.input(), tone);
    // 6 dB is a factor of 10^(6/20) = 10^0.3 = 1.995, so the expected peak is 0.499 or about -6.04
    // dB. The meter shows peak, not RMS, and reads after the trim.
    EXPECT_NEAR (ends.input().getLevelDb(), 20.0f * std::log10 (0.25f * std::pow (10.0f, 0.3f)), 0.1f);
}

TEST (InputOutput, TunerReadsA440AndHoldsTheReadingFor600Ms)
{
    Ends ends;
    auto& tuner = ends.input().getTuner();
    feed (ends.input(), sine (4097, 440.0f, 0.2f));
    const auto reading = tuner.update (10000);
    ASSERT_TRUE (reading.has_value());
    EXPECT_EQ (reading->note, 69);
    EXPECT_NEAR (reading->frequencyHz, 440.0f, 1.0f);
    EXPECT_NEAR (reading->cents, 0.0f, 3.0f);

    // Nothing new confirms it: it stays for 600 ms after the detection, then goes.
    EXPECT_TRUE (tuner.update (10600).has_value());
    EXPECT_FALSE (tuner.update (10601).has_value());

    // A counter that wrapped around still measures the hold correctly.
    feed (ends.input(), sine (4096, 440.0f, 0.2f));
    // 0xFFFFFF00 is 256 ms before the 32-bit counter wraps. At 0x100 the reading is 256 + 256 =
    // 512 ms old and stays; at 0x200 it is 768 ms old and goes. That works with an unsigned
    // difference, while comparing against a precomputed end time would fail at the wrap.
    ASSERT_TRUE (tuner.update (0xFFFFFF00u).has_value());
    EXPECT_TRUE (tuner.update (0x100u).has_value());
    EXPECT_FALSE (tuner.update (0x200u).has_value());
}

TEST (InputOutput, TunerIgnoresQuietSignalsAndDropsOverflow)
{
    Ends ends;
    auto& tuner = ends.input().getTuner();
    // Far more samples than the 4097 that gave a reading above, so it is the level and not the
    // amount that prevents one.
    feed (ends.input(), sine (12000, 440.0f, 0.002f)); // RMS 0.0014
    EXPECT_FALSE (tuner.update (0).has_value());

    // 20000 samples without an update: only 16383 wait, and the window goes on with those.
    Ends fresh;
    auto& full = fresh.input().getTuner();
    feed (fresh.input(), sine (20000, 330.0f, 0.3f));
    // The queue holds one sample less than its capacity, so 20000 - 16383 = 3617 samples are
    // dropped.
    EXPECT_EQ (full.getNumWaiting(), Tuner::fifoCapacity - 1);
    const auto reading = full.update (0);
    // A single update takes everything that waits.
    EXPECT_EQ (full.getNumWaiting(), 0);
    ASSERT_TRUE (reading.has_value());
    // 330 Hz is close to E, MIDI note 64 at 329.63 Hz.
    EXPECT_EQ (reading->note, 64);
}

TEST (InputOutput, LimiterOffPassesPeaksDelayedAndOnHoldsTheCeiling)
{
    Ends ends;
    // At 0 dB the output can be compared with the input directly; the default of -3 dB would scale
    // it.
    ends.host.raw ("output.gain") = 0.0f;
    ends.host.raw ("output.limiter") = 0.0f;
    const int latency = ends.output().getLatencySamples();
    ASSERT_EQ (latency, 96);
    const auto input = sine (1024, 300.0f, 2.0f); // +6 dBFS
    auto l = input, r = input;
    run (ends.output(), l, &r);
    // The output is the input 96 samples later, which is 2 ms at 48 kHz. The bound stops before
    // the shifted index leaves the block.
    for (size_t i = 0; i + (size_t)latency < l.size(); ++i)
        ASSERT_NEAR (l[i + (size_t)latency], input[i], 1.0e-6f) << i;
    // The delay stays in place with the limiter off, so switching it does not change the latency.
    EXPECT_EQ (ends.output().getLatencySamples(), latency);

    ends.host.raw ("output.limiter") = 1.0f;
    // -0.3 dB is about 0.966.
    const float ceiling = std::pow (10.0f, -0.3f / 20.0f);
    bool reduced = false;
    // There is no reset after the limiter was off, so the first block also lets out the 96 samples
    // still in the delay, and they have to keep the ceiling too. The tones restart in each block,
    // which adds jumps to the signal.
    for (int block = 0; block < 8; ++block)
    {
        auto bl = sine (512, 300.0f, 2.0f), br = sine (512, 310.0f, 1.0f);
        run (ends.output(), bl, &br);
        for (size_t i = 0; i < bl.size(); ++i)
            ASSERT_TRUE (std::abs (bl[i]) <= ceiling + 1.0e-6f && std::abs (br[i]) <= ceiling + 1.0e-6f) << i;
        reduced = reduced || ends.output().getGainReductionDb() < -1.0f;
    }
    EXPECT_TRUE (reduced);
    EXPECT_LE (ends.output().getLevelDb(), -0.3f + 1.0e-4f);
    EXPECT_EQ (ends.output().getLatencySamples(), latency);

    // Without a reduction the meter reads 0 dB.
    Ends quiet;
    auto ql = sine (512, 300.0f, 0.1f), qr = ql;
    run (quiet.output(), ql, &qr);
    EXPECT_EQ (quiet.output().getGainReductionDb(), 0.0f);
}

TEST (InputOutput, OutputLatencyFollowsTheRate)
{
    // The latency is 2 ms rounded up to whole samples: 44100 x 0.002 = 88.2 becomes 89.
    const std::pair<double, int> rows[] { { 44100.0, 89 }, { 48000.0, 96 }, { 96000.0, 192 } };
    for (const auto& [rate, latency] : rows)
    {
        Ends ends (rate);
        EXPECT_EQ (ends.output().getLatencySamples(), latency) << rate;
    }
}

TEST (InputOutput, ProcessingAllocatesNothing)
{
    Ends ends;
    auto block = sine (512, 440.0f, 0.4f), right = block;
    // Created after the modules and blocks, so that their own memory is not counted.
    nq::test::AllocationCounter counter;
    for (int pass = 0; pass < 40; ++pass)
    {
        run (ends.input(), block);
        run (ends.output(), block, &right);
        // Reset is inside the counted loop, so it must not allocate either.
        ends.input().reset();
    }
    EXPECT_EQ (counter.count(), 0u);
}
