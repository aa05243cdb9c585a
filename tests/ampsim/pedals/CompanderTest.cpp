// The vintage delay's compander: each half moves the level by its ratio, together they give the
// input's dynamics back, the echo follows a level step, and the bucket brigade's hiss and clock tone
// fall with the compander on against the same record without it. The support functions are named
// with their namespace: a neighbour in the same build batch has a sine of its own.
#include "PedalTestSupport.h"

#include "nq/ampsim/pedals/CircuitPedalEngine.h"
#include "nq/dsp/delay/Compander.h"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>
#include <span>
#include <vector>

using namespace nq::ampsim;
using namespace nq::ampsim::test;
using nq::dsp::delay::Compander;

namespace
{
constexpr double rate = 48000.0;

/** A second of a 440 Hz sine through a function of one sample; the 440 Hz amplitude of its last half. */
template <typename Fn>
double toneThrough (double amplitude, Fn&& fn)
{
    auto v = test::sine (1.0, 440.0, amplitude);
    for (auto& x : v)
        x = static_cast<float> (fn (static_cast<double> (x)));
    return test::amplitudeAt (v, 24000, 24000, 440.0);
}

Compander preparedCompander()
{
    Compander c;
    c.prepare (rate, { 1.0, 0.004, 0.04, 30.0 });
    return c;
}

/** The vintage delay played by an engine at 48 kHz without oversampling, as the module plays it:
    knobs time, repeat, mix, mod (0 to 1); the mix at 1 gives the echo alone. */
struct DelayPlayer
{
    explicit DelayPlayer (const CircuitPedal& record, float time, float mix = 1.0f)
        : knobs { time, 0.0f, mix, 0.0f, 0.0f }
    {
        ok = engine.prepare (record, rate, PedalHost::blockSize, 1, knobs);
    }

    std::vector<float> play (std::vector<float> v)
    {
        v.resize ((v.size() + PedalHost::blockSize - 1) / PedalHost::blockSize * PedalHost::blockSize, 0.0f);
        for (std::size_t start = 0; start < v.size(); start += PedalHost::blockSize)
            engine.render ({ v.data() + start, (std::size_t)PedalHost::blockSize }, knobs);
        return v;
    }

    float knobs[5];
    CircuitPedalEngine engine;
    bool ok = false;
};

CircuitPedal vintageDelay (bool compander)
{
    auto record = *bundledCircuitPedal ("vintage-delay");
    record.delay.compander.present = compander;
    return record;
}
} // namespace

TEST (Compander, TheCompressorHalvesAndTheExpanderDoublesTheLevelInDecibels)
{
    // Levels 0, 10, 20 and 30 dB under the reference, each 10 dB step giving 5 dB after the
    // compressor and 20 dB after the expander (down to where its range ends), and the two in
    // series give each input level back.
    double compressed[4] {}, expanded[4] {};
    for (int k = 0; k < 4; ++k)
    {
        const double level = std::pow (10.0, -k / 2.0);
        auto compressor = preparedCompander();
        compressed[k] = toneThrough (level, [&] (double x) { return compressor.compress (x); });
        auto expander = preparedCompander();
        expanded[k] = toneThrough (level, [&] (double x) { return expander.expand (x); });
        auto both = preparedCompander();
        const double back = toneThrough (level, [&] (double x) { return both.expand (both.compress (x)); });
        EXPECT_NEAR (test::db (back / level), 0.0, 0.3) << k;
        if (k == 0)
            continue;
        EXPECT_NEAR (test::db (compressed[k - 1] / compressed[k]), 5.0, 0.2) << k;
        if (k < 3)
        {
            EXPECT_NEAR (test::db (expanded[k - 1] / expanded[k]), 20.0, 0.2) << k;
        }
    }
    // Far under the range the compressor lifts by the range and no more, and the expander cuts by it.
    auto c = preparedCompander();
    EXPECT_NEAR (test::db (toneThrough (1.0e-6, [&] (double x) { return c.compress (x); }) / 1.0e-6), 30.0, 0.05);
    auto e = preparedCompander();
    EXPECT_NEAR (test::db (toneThrough (1.0e-6, [&] (double x) { return e.expand (x); }) / 1.0e-6), -30.0, 0.05);
}

TEST (Compander, HostileSamplesGiveFiniteOutputAndTheGainsComeBack)
{
    const double hostile[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -1.0e30, 1.0e300, -std::numeric_limits<double>::max() };
    auto reference = preparedCompander();
    const double steady = toneThrough (0.1, [&] (double x) { return reference.expand (reference.compress (x)); });
    for (const double bad : hostile)
    {
        auto c = preparedCompander();
        for (int i = 0; i < 64; ++i)
        {
            ASSERT_TRUE (std::isfinite (c.compress (bad))) << bad;
            ASSERT_TRUE (std::isfinite (c.expand (bad))) << bad;
        }
        // The capacitors recover like after any loud burst.
        const double after = toneThrough (0.1, [&] (double x) { return c.expand (c.compress (x)); });
        EXPECT_NEAR (test::db (after / steady), 0.0, 0.5) << bad;
    }
}

TEST (Compander, ARunOfSamplesGivesWhatSampleBySampleGivesToTheBit)
{
    // About a resting level, as the delay path runs them: a tone rising from far under the floor to
    // past the cap and back to silence, hostile samples among it, in runs of uneven length.
    constexpr double rest = 4.5;
    std::vector<double> input;
    for (int i = 0; i < 9600; ++i)
    {
        const double t = i / rate;
        const double level = 1.0e-6 * std::pow (10.0, 8.3 * std::sin (std::numbers::pi * t / 0.2));
        input.push_back (rest + (i < 9000 ? level * std::sin (2.0 * std::numbers::pi * 440.0 * t) : 0.0));
    }
    for (const std::size_t at : { 1234u, 2345u, 4567u })
        input[at] = std::numeric_limits<double>::quiet_NaN();
    input[3456] = std::numeric_limits<double>::infinity();
    input[5678] = -1.0e30;
    for (const bool expanding : { false, true })
    {
        auto one = preparedCompander(), run = preparedCompander();
        std::vector<double> bySample = input, byRun = input;
        for (auto& x : bySample)
            x = rest + (expanding ? one.expand (x - rest) : one.compress (x - rest));
        const std::size_t lengths[] = { 1, 7, 16, 128, 3 };
        for (std::size_t at = 0, k = 0; at < byRun.size(); ++k)
        {
            const std::size_t n = std::min (lengths[k % std::size (lengths)], byRun.size() - at);
            const std::span<double> part { byRun.data() + at, n };
            expanding ? run.expand (part, rest) : run.compress (part, rest);
            at += n;
        }
        for (std::size_t i = 0; i < input.size(); ++i)
            ASSERT_EQ (byRun[i], bySample[i]) << (expanding ? "expand" : "compress") << " at " << i;
        EXPECT_EQ (run.getCompressorGain(), one.getCompressorGain());
        EXPECT_EQ (run.getExpanderGain(), one.getExpanderGain());
    }
}

TEST (Compander, TheEchoFollowsATwentyDecibelStepInTheInputsLevel)
{
    const auto record = vintageDelay (true);
    ASSERT_TRUE (record.delay.compander.present);
    for (const double step : { 0.1, 10.0 })
    {
        DelayPlayer player (record, 0.0f);
        ASSERT_TRUE (player.ok);
        const double first = step < 1.0 ? 0.3 : 0.03;
        auto in = test::sine (1.0, 440.0, first);
        const auto second = test::sine (1.0, 440.0, first * step);
        in.insert (in.end(), second.begin(), second.end());
        const auto out = player.play (in);
        // The last 0.4 s of each level: long after the 30 ms echo and the rectifiers settled.
        const double before = test::amplitudeAt (out, 28800, 19200, 440.0);
        const double after = test::amplitudeAt (out, 76800, 19200, 440.0);
        EXPECT_GT (before, 0.01) << "the echo plays";
        EXPECT_NEAR (test::db (after / before), test::db (step), 1.0) << step;
    }
}

TEST (Compander, TheBucketBrigadesHissAndClockFallWithTheCompanderOn)
{
    // The longest delay: the clock is slowest there, well inside the audio band.
    struct Played
    {
        double silence; // RMS of the echo path on silence
        double clock; // the clock tone under a quiet note
        double note; // the quiet note's echo
    };
    Played played[2] {};
    for (const bool compander : { false, true })
    {
        DelayPlayer player (vintageDelay (compander), 1.0f);
        ASSERT_TRUE (player.ok);
        auto out = player.play (std::vector<float> (48000, 0.0f));
        const double clockHz = 2048.0 / (player.engine.getDelaySeconds() - 0.5 / rate);
        auto& p = played[compander ? 1 : 0];
        p.silence = test::rms (out, 24000, 48000);
        out = player.play (test::sine (1.5, 440.0, 0.01));
        p.clock = test::amplitudeAt (out, 24000, 48000, clockHz);
        p.note = test::amplitudeAt (out, 24000, 48000, 440.0);
    }
    EXPECT_GT (played[0].silence, 1.0e-5) << "the device has a residue to lower";
    EXPECT_LT (test::db (played[1].silence / played[0].silence), -20.0);
    EXPECT_LT (test::db (played[1].clock / played[0].clock), -10.0);
    // And the quiet note's echo keeps its level.
    EXPECT_NEAR (test::db (played[1].note / played[0].note), 0.0, 1.0);
}

TEST (Compander, TheReaderTakesTheCompanderAndTheResidueAndRefusesBadValues)
{
    auto text = [] (const std::string& delayKeys)
    {
        const std::string netlist =
            R"("nodes": 3, "output": 2, "elements": [ { "kind": "input", "a": 1 }, { "kind": "R", "a": 1, "b": 2, "value": 1000 }, { "kind": "R", "a": 2, "b": 0, "value": 1000 } ])";
        return R"({ "id": "p", "name": "P", "face": "f", "knobs": [], "delay": { "send": { )" + netlist +
               R"( }, "mixer": { )" + netlist + R"( }, "clock": {} )" + delayKeys + " }, " + netlist + " }";
    };
    const auto plain = readCircuitPedal (text (""));
    ASSERT_TRUE (plain.has_value()) << plain.error().message;
    EXPECT_FALSE (plain->delay.compander.present);
    EXPECT_EQ (plain->delay.noise, 0.0);
    EXPECT_EQ (plain->delay.leakage, 0.0);

    const auto full = readCircuitPedal (text (
        R"(, "noise": 0.001, "leakage": 0.002, "compander": { "reference": 0.5, "attack": 0.01, "release": 0.1, "range": 24 })"));
    ASSERT_TRUE (full.has_value()) << full.error().message;
    const auto& k = full->delay.compander;
    EXPECT_TRUE (k.present);
    EXPECT_EQ (k.reference, 0.5);
    EXPECT_EQ (k.attack, 0.01);
    EXPECT_EQ (k.release, 0.1);
    EXPECT_EQ (k.range, 24.0);
    EXPECT_EQ (full->delay.noise, 0.001);
    EXPECT_EQ (full->delay.leakage, 0.002);

    struct Case
    {
        const char* keys;
        const char* message;
    };
    const Case cases[] = {
        { R"(, "compander": 3)", "Pedal record: delay: \"compander\" must be an object" },
        { R"(, "compander": { "range": 90 })",
          "Pedal record: delay: compander: \"range\" must be a number from 0 to 60" },
        { R"(, "compander": { "reference": 0 })",
          "Pedal record: delay: compander: \"reference\" must be a number from 0.001 to 10" },
        { R"(, "compander": { "attack": "fast" })", "Pedal record: delay: compander: \"attack\" must be a number" },
        { R"(, "compander": { "release": -1 })", "Pedal record: delay: compander: \"release\" must be a number" },
        { R"(, "noise": -0.1)", "Pedal record: delay: \"noise\" must be a number from 0 to 1" },
        { R"(, "leakage": 2)", "Pedal record: delay: \"leakage\" must be a number from 0 to 1" },
    };
    for (const auto& c : cases)
    {
        const auto result = readCircuitPedal (text (c.keys));
        ASSERT_FALSE (result.has_value()) << c.keys;
        EXPECT_EQ (result.error().code, nq::core::ErrorCode::invalidRequest);
        EXPECT_TRUE (result.error().message.starts_with (c.message)) << result.error().message;
    }
}
