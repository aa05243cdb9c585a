/*
 * Exercises the compressor, wah, chorus/flanger and phaser modules through a ModuleTestHost. A
 * test writes parameter values by id with host.raw, lets the module pick them up in prepare, reset
 * or the next run, and then checks the block, which run overwrites in place, or a getter such as
 * getCentreHz. Because modules carry filter, delay and envelope state from block to block, the
 * order of writes, resets and runs is part of what is checked. The helpers at the top supply
 * repeatable noise, a settled level and a spectral peak.
 */
#include "../cab/ModuleTestHost.h"

#include "nq/ampsim/effects/CompressorModule.h"
#include "nq/ampsim/effects/ModulationModule.h"
#include "nq/ampsim/effects/PhaserModule.h"
#include "nq/ampsim/effects/WahModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

namespace
{
// The fixed seed makes two calls with the same length and level return identical samples, so
// outputs can be compared exactly. Samples lie between -level and +level.
std::vector<float> noise (size_t length, float level)
{
    std::vector<float> v (length);
    juce::Random random (42);
    for (auto& s : v)
        s = level * (random.nextFloat() * 2.0f - 1.0f);
    return v;
}

/** The output level in dB of a steady input of that level after the compressor has settled. */
float settledLevelDb (CompressorModule& module, float inputDb)
{
    // Drops the envelope left by the previous measurement, which would otherwise shape the start
    // of this one.
    module.reset();
    const float level = std::pow (10.0f, inputDb / 20.0f);
    std::vector<float> block (480);
    // 400 blocks of 480 samples are 4 s at the 48 kHz the caller prepares, long enough for the
    // gain to stop moving.
    for (int i = 0; i < 400; ++i)
    {
        // Refilled on each pass because run has replaced the block with the module's output.
        std::fill (block.begin(), block.end(), level);
        run (module, block);
    }
    // The input is constant, so once the gain has settled one sample gives the level and no
    // averaging is needed.
    return 20.0f * std::log10 (block.back());
}

/** The frequency of the largest response to an impulse, searched on a fine log grid. */
double peakFrequency (const std::vector<float>& response, double rate)
{
    double best = 0.0, bestHz = 0.0;
    // Steps of 0.5 % give about 600 frequencies, fine enough for the 2 % tolerance of the caller.
    for (double f = 200.0; f < 4000.0; f *= 1.005)
    {
        // One term of a Fourier transform, evaluated directly at f, so the result is not tied to
        // the bin spacing of an FFT. The sum stays unscaled because magnitudes are merely compared
        // with each other.
        std::complex<double> sum;
        for (size_t i = 0; i < response.size(); ++i)
            sum += (double)response[i] * std::polar (1.0, -2.0 * std::numbers::pi * f * (double)i / rate);
        if (std::abs (sum) > best)
        {
            best = std::abs (sum);
            bestHz = f;
        }
    }
    return bestHz;
}
} // namespace

TEST (EffectModules, IdentitiesOfTheSecondCopies)
{
    // The constructor argument 1 selects the second copy, whose id ends in 2 and whose name ends
    // in B. The other tests pass 0 and use ids without a number.
    ModuleTestHost host (makeModules (std::make_unique<CompressorModule> (1), std::make_unique<WahModule> (1),
                                      std::make_unique<ModulationModule> (1), std::make_unique<PhaserModule> (1)));
    struct Row
    {
        const char* id;
        const char* name;
        bool stereo;
        const char* parameter;
    };
    // The rows must stand in the order of the modules above, since the loop index addresses both.
    const Row rows[] { { "compressor2", "Compressor B", false, "compressor2.blend" },
                       { "wah2", "Wah B", false, "wah2.auto" },
                       { "chorus2", "Chorus B", true, "chorus2.mode" },
                       { "phaser2", "Phaser B", true, "phaser2.centre" } };
    for (size_t i = 0; i < 4; ++i)
    {
        const auto& module = host.module<Module> (i);
        EXPECT_EQ (module.getInfo().id, rows[i].id);
        EXPECT_EQ (module.getInfo().name, rows[i].name);
        EXPECT_EQ (module.getInfo().stereo, rows[i].stereo);
        EXPECT_EQ (module.getInfo().type, ModuleInfo::Type::effect);
        // Parameter ids are prefixed with the module's id, which keeps the two copies apart in one
        // host.
        EXPECT_NE (host.parameter (rows[i].parameter), nullptr);
    }
    // The id is spelled centre while the displayed name is Center, so the two must not be derived
    // from each other.
    EXPECT_EQ (host.parameter ("phaser2.centre")->getName (32), "Center");
    const auto panel = host.module<CompressorModule> (0).describe();
    ASSERT_EQ (panel.sections.size(), 1u);
    // An assertion that ends the test, because control 4 is indexed next and a shorter list would
    // be read past its end.
    ASSERT_EQ (panel.sections[0].controls.size(), 5u);
    EXPECT_EQ (panel.sections[0].controls[4].kind, nq::plugins::ui::Control::reductionMeter);
    EXPECT_EQ (panel.sections[0].controls[4].meterValue(), 0.0f); // before any audio
}

TEST (CompressorModule, SustainAndLevelSetThresholdAndMakeUp)
{
    ModuleTestHost host (makeModules (std::make_unique<CompressorModule> (0)));
    auto& compressor = host.module<CompressorModule>();
    // 480 matches the block length settledLevelDb uses.
    compressor.prepare (48000.0, 480);
    host.raw ("compressor.attack") = 1.0f;
    struct Row
    {
        float sustain, level, threshold, makeup;
    };
    // The rows fit threshold = -4 x sustain and make-up = 2 x sustain + 1.2 x (level - 5). Sustain
    // 5 with level 0 gives -20 dB and 10 - 6 = 4 dB.
    for (const auto& row : { Row { 0, 5, 0, 0 }, Row { 5, 5, -20, 10 }, Row { 10, 5, -40, 20 }, Row { 5, 0, -20, 4 },
                             Row { 5, 10, -20, 16 } })
    {
        SCOPED_TRACE (testing::Message() << row.sustain << " " << row.level);
        host.raw ("compressor.sustain") = row.sustain;
        host.raw ("compressor.level") = row.level;
        // Far below the threshold only the make-up acts; 12 dB above it a 4:1 ratio removes 9 dB.
        EXPECT_NEAR (settledLevelDb (compressor, -70.0f), -70.0f + row.makeup, 0.05f);
        // Taking the input level and the make-up off the output leaves the gain change alone. For
        // threshold -20 and make-up 10 the input is -8 dB and the output -7 dB, so -7 + 8 - 10 =
        // -9. At 12 dB above the threshold the level is also clear of the 6 dB knee.
        EXPECT_NEAR (settledLevelDb (compressor, row.threshold - 12.0f + 24.0f) - (row.threshold + 12.0f) - row.makeup,
                     -9.0f, 0.1f);
    }
}

TEST (CompressorModule, BlendChannelsAndTheMeter)
{
    // The second compressor is never run; its meter shows at the end that the two copies share no
    // reduction value.
    ModuleTestHost host (makeModules (std::make_unique<CompressorModule> (0), std::make_unique<CompressorModule> (1)));
    auto& compressor = host.module<CompressorModule>();
    compressor.prepare (48000.0, 512);
    const auto input = noise (512, 0.8f);

    host.raw ("compressor.blend") = 0.0f;
    auto left = input, right = input;
    run (compressor, left, &right);
    EXPECT_EQ (left, input);
    EXPECT_EQ (right, input);
    // The compressor goes on working at blend 0, so the meter moves although none of its output is
    // heard.
    EXPECT_LT (compressor.getGainReductionDb(), -1.0f);

    // Blend 100 is the library compressor alone, with the pedal's settings.
    host.raw ("compressor.blend") = 100.0f;
    // Clears the envelope of the blend 0 pass, so that the module starts from the same state as
    // the new reference.
    compressor.reset();
    left = input;
    run (compressor, left, &right);
    nq::dsp::dynamics::Compressor reference;
    reference.prepare (48000.0);
    reference.setRatio (4.0f);
    reference.setKneeDb (6.0f);
    reference.setReleaseMs (150.0);
    // Threshold -20 and make-up 10 are what sustain 5 and level 5 give in the test above. This
    // test writes neither of them nor the attack, so it depends on the parameters' defaults.
    reference.setThresholdDb (-20.0f);
    reference.setAttackMs (10.0);
    reference.setMakeupGainDb (10.0f);
    // Both spans passed to the reference start as the same input; side itself is not compared.
    auto expected = input, side = input;
    reference.process (std::span<float> (expected), std::span<float> (side));
    // An exact comparison: even a different order of arithmetic in the blend at 100 would show up
    // here.
    EXPECT_EQ (left, expected);
    EXPECT_EQ (right, input); // channel 1 untouched

    // reset keeps the meter; an empty block stores the compressor's reduction again.
    compressor.reset();
    EXPECT_LT (compressor.getGainReductionDb(), -1.0f);
    std::vector<float> empty;
    run (compressor, empty);
    EXPECT_EQ (compressor.getGainReductionDb(), 0.0f);
    EXPECT_EQ (host.module<CompressorModule> (1).getGainReductionDb(), 0.0f);
}

TEST (WahModule, PedalSetsTheCentreOfTheBand)
{
    ModuleTestHost host (makeModules (std::make_unique<WahModule> (0)));
    auto& wah = host.module<WahModule>();
    wah.prepare (48000.0, 8192);
    host.raw ("wah.resonance") = 10.0f;
    // The centre moves by equal ratios, 400 x 5.5^pedal, not by equal steps in Hz: half way is 400
    // x 2.345 = 938 Hz, where a linear travel would give 1300.
    for (auto [pedal, hz] : { std::pair { 0.0f, 400.0 }, { 0.5f, 938.0 }, { 1.0f, 2200.0 } })
    {
        host.raw ("wah.pedal") = pedal;
        // Comes after the pedal is written, and removes the ringing of the previous position from
        // the response.
        wah.reset();
        std::vector<float> response (8192, 0.0f);
        // With a single 1 as input the output is the impulse response, whose spectrum peaks at the
        // centre of the band.
        response[0] = 1.0f;
        run (wah, response);
        EXPECT_NEAR (peakFrequency (response, 48000.0), hz, hz * 0.02) << pedal;
    }
}

TEST (WahModule, AutoWahFollowsTheEnvelope)
{
    ModuleTestHost host (makeModules (std::make_unique<WahModule> (0)));
    auto& wah = host.module<WahModule>();
    wah.prepare (48000.0, 256);
    host.raw ("wah.auto") = 1.0f;
    host.raw ("wah.sensitivity") = 10.0f;
    // 20 blocks of 256 are about 107 ms of loud noise, enough to drive the centre to the top of
    // its range, which is why the next check can ask for exactly 2200 Hz.
    for (int i = 0; i < 20; ++i)
    {
        auto loud = noise (256, 0.9f);
        run (wah, loud);
    }
    EXPECT_DOUBLE_EQ (wah.getCentreHz(), 2200.0);

    // Switching auto-wah off and on keeps the envelope where it was.
    host.raw ("wah.auto") = 0.0f;
    host.raw ("wah.pedal") = 0.0f;
    // One sample long, so that the envelope has next to no time to fall while auto-wah is switched
    // off and on again.
    std::vector<float> quiet (1, 0.0f);
    run (wah, quiet);
    EXPECT_DOUBLE_EQ (wah.getCentreHz(), 400.0);
    host.raw ("wah.auto") = 1.0f;
    run (wah, quiet);
    // The pedal still stands at 0, so a centre this high can come only from the kept envelope. The
    // gap down from 2200 allows for a little decay.
    EXPECT_GT (wah.getCentreHz(), 2000.0);

    // An empty block sets 400 Hz; silence lets the centre fall back towards it.
    std::vector<float> empty;
    run (wah, empty);
    EXPECT_DOUBLE_EQ (wah.getCentreHz(), 400.0);
    // Starts at the top of the range and not at 400: the empty block sets the centre but leaves
    // the envelope, so the first silent block may bring the centre back up.
    double previous = 2200.0;
    // 200 blocks of 256 are about 1.07 s of silence.
    for (int i = 0; i < 200; ++i)
    {
        std::vector<float> silence (256, 0.0f);
        run (wah, silence);
        EXPECT_LE (wah.getCentreHz(), previous);
        previous = wah.getCentreHz();
    }
    EXPECT_LT (previous, 450.0);
}

TEST (ModulationModule, MixFeedbackAndSweep)
{
    ModuleTestHost host (makeModules (std::make_unique<ModulationModule> (0)));
    auto& chorus = host.module<ModulationModule>();
    // Written before prepare, so that the first block must already equal the input, with no ramp
    // from another mix.
    host.raw ("chorus.mix") = 0.0f;
    chorus.prepare (48000.0, 480);
    const auto input = noise (480, 0.5f);
    auto block = input;
    run (chorus, block);
    EXPECT_EQ (block, input);

    // In chorus mode the feedback control changes nothing.
    host.raw ("chorus.mix") = 70.0f;
    std::vector<std::vector<float>> outputs;
    for (float feedback : { -90.0f, 90.0f })
    {
        host.raw ("chorus.feedback") = feedback;
        block = input;
        run (chorus, block); // hands the settings over; reset then starts every smoothing at them
        chorus.reset();
        std::vector<float> all;
        // 20 blocks of 480 cover 200 ms, well past the longest chorus delay, so any feedback would
        // have come round and shown itself.
        for (int i = 0; i < 20; ++i)
        {
            block = input;
            run (chorus, block);
            all.insert (all.end(), block.begin(), block.end());
        }
        outputs.push_back (all);
    }
    EXPECT_EQ (outputs[0], outputs[1]);
    // With true as first argument the control does count: the percentage becomes a factor, -90 /
    // 100 = -0.9.
    EXPECT_EQ (ModulationModule::settingsFor (true, -90.0f).feedback, -0.9f);

    // The delay of pulses every 40 ms through the wet signal, over a whole sweep at 1 Hz.
    struct Row
    {
        float mode, depth, shortestMs, longestMs;
    };
    host.raw ("chorus.mix") = 100.0f;
    host.raw ("chorus.rate") = 1.0f;
    host.raw ("chorus.feedback") = 0.0f;
    // In mode 0 the delay swings about 12 ms by 0.1 ms per percent of depth: 40 gives 8 to 16. The
    // mode 1 rows fit a swing about 2 ms with a floor of 1 ms: depth 40 would reach -2 to 6 and is
    // held to 1 to 6.
    for (const auto& row : { Row { 0, 40, 8, 16 }, Row { 1, 40, 1, 6 }, Row { 0, 100, 2, 22 }, Row { 1, 100, 1, 12 } })
    {
        SCOPED_TRACE (testing::Message() << row.mode << " " << row.depth);
        host.raw ("chorus.mode") = row.mode;
        host.raw ("chorus.depth") = row.depth;
        // Prepares again for each row so that no delayed sound or half-finished smoothing from the
        // previous row remains. A block is now 40 ms.
        chorus.prepare (48000.0, 1920);
        double shortest = 1e9, longest = 0.0;
        // 28 pulses 40 ms apart span 1120 ms, a little more than one full cycle at 1 Hz.
        for (int pulse = 0; pulse < 28; ++pulse)
        {
            std::vector<float> b (1920, 0.0f);
            // The longest delay, 22 ms, is shorter than the block, so a pulse comes out in the
            // block it went into.
            b[0] = 1.0f;
            run (chorus, b);
            // A delay between two samples spreads the pulse over its neighbours, so the centre of
            // gravity is taken instead of the largest sample. Equal values at 384 and 385 give
            // 384.5 / 48 = 8.01 ms. Absolute values keep negative samples from cancelling the
            // weight.
            double weight = 0.0, position = 0.0;
            for (size_t i = 0; i < b.size(); ++i)
            {
                weight += std::abs (b[i]);
                position += std::abs (b[i]) * (double)i;
            }
            const double ms = position / weight / 48.0;
            shortest = std::min (shortest, ms);
            longest = std::max (longest, ms);
        }
        // The pulses catch the sweep at 25 points per cycle, so its turning point can fall between
        // two of them; the tolerance covers that.
        EXPECT_NEAR (shortest, row.shortestMs, 0.3);
        EXPECT_NEAR (longest, row.longestMs, 0.3);
    }
}

TEST (PhaserModule, RangesAndMix)
{
    ModuleTestHost host (makeModules (std::make_unique<PhaserModule> (0)));
    auto& phaser = host.module<PhaserModule>();
    EXPECT_FLOAT_EQ (PhaserModule::feedbackFor (-90.0f), -0.9f);
    EXPECT_FLOAT_EQ (PhaserModule::feedbackFor (90.0f), 0.9f);
    auto* centre = host.parameter ("phaser.centre");
    // Pins the curve of the control at two places: the middle of its travel is 1075 Hz, and 800 Hz
    // therefore lies below the middle, at 0.42. Changing the curve would shift positions stored as
    // 0 to 1.
    EXPECT_NEAR (centre->convertFrom0to1 (0.5f), 1075.0f, 0.5f);
    EXPECT_NEAR (centre->convertTo0to1 (800.0f), 0.42f, 0.01f);
    // The raw value is in Hz, not 0 to 1, and starts at 800 without being set.
    EXPECT_NEAR (host.raw ("phaser.centre").load(), 800.0f, 1e-3f);

    host.raw ("phaser.mix") = 0.0f;
    phaser.prepare (48000.0, 512);
    const auto input = noise (512, 0.5f);
    auto block = input;
    run (phaser, block);
    EXPECT_EQ (block, input);
    // The dry pass left the block equal to the input, so it can be fed again without a new copy.
    host.raw ("phaser.mix") = 100.0f;
    run (phaser, block);
    EXPECT_NE (block, input);
}
