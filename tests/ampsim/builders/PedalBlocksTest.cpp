/*
 * Tests the pedal's processing blocks one at a time, without an engine around them. A block is
 * made from its type id, given the catalogue's defaults and some overrides, prepared and then run
 * on short buffers. Results are compared with closed formulas, with a reference filter or with the
 * block's own fields. Derived values are read after a process call, since that is where changed
 * settings take effect. The last test sweeps the whole catalogue for output that stays bounded.
 */
#include "nq/ampsim/builders/PedalCircuit.h"
#include "nq/ampsim/custompedal/PedalBlocks.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <random>

namespace pedalblockstest
{
using namespace nq::ampsim;
using namespace nq::ampsim::pedalblocks;

// The helpers and the expected formulas share this rate, so they have to change together.
constexpr double rate = 96000.0;

/** A block of a type with the catalogue's defaults and any overrides, prepared at 96 kHz. */
template <typename BlockType>
BlockType& made (std::unique_ptr<PedalEngine::Block>& holder, const char* type,
                 std::map<juce::String, double> overrides = {}, int maximumBlock = 1024)
{
    // The holder owns the block, so a reference returned earlier dangles once the same holder is
    // filled again. Read what you need from one block before making the next.
    holder = PedalEngine::makeBlock (type);
    const auto& parameters = pedal::catalog().find (type)->parameters;
    // A value's slot is the parameter's position in the catalogue. An override whose id is not in
    // that list is ignored without notice.
    for (size_t i = 0; i < parameters.size(); ++i)
        holder->setValue ((int)i, overrides.count (parameters[i].id) ? overrides[parameters[i].id]
                                                                     : parameters[i].defaultValue);
    holder->prepare (rate, maximumBlock);
    // The cast throws std::bad_cast when the type id makes another class of block than the test
    // names.
    return dynamic_cast<BlockType&> (*holder);
}

std::vector<float> sine (size_t n, double hz, float level)
{
    std::vector<float> x (n);
    for (size_t i = 0; i < n; ++i)
        x[i] = level * (float)std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double)i / rate);
    return x;
}

// The expected coefficient of a one-pole filter with its cutoff prewarped by the tangent. At a
// quarter of the sample rate t is 1 and the result 0.5.
float coefficientFor (double hz, double sampleRate)
{
    const double t = std::tan (juce::MathConstants<double>::pi * hz / sampleRate);
    return (float)(t / (1.0 + t));
}

TEST (PedalBlocks, ValuesOutsideTheEightSlotsChangeNothing)
{
    std::unique_ptr<PedalEngine::Block> holder;
    auto& block = made<ValueBlock> (holder, "tone");
    // Even an empty block takes up the new settings and clears the flag, which gives the test a
    // known start.
    block.process ({}, {});
    ASSERT_FALSE (block.dirty);
    const auto before = block.values;
    // The slots run from 0 to 7, so 8 and -1 are the nearest indices outside them.
    block.setValue (8, 1.0);
    block.setValue (-1, 1.0);
    EXPECT_EQ (block.values, before);
    EXPECT_FALSE (block.dirty);
    block.setValue (0, 500.0);
    EXPECT_TRUE (block.dirty);
}

TEST (PedalBlocks, CoefficientsAndLimitsFollowTheirValues)
{
    std::unique_ptr<PedalEngine::Block> holder;
    // 60 kHz lies above half the sample rate, where the tangent no longer describes a cutoff. The
    // filter uses 0.49 * 96000 = 47040 Hz instead, and a cutoff of 0 becomes 1 Hz.
    EXPECT_EQ (made<OnePoleBlock> (holder, "input", { { "highPassHz", 60000.0 } }).filter.g,
               coefficientFor (0.49 * rate, rate));
    EXPECT_EQ (made<OnePoleBlock> (holder, "input", { { "highPassHz", 0.0 } }).filter.g, coefficientFor (1.0, rate));

    std::vector<float> one { 0.0f };
    for (const auto& [bias, positive, negative] : { std::tuple { 0.0, 4.5f, 4.5f }, std::tuple { 0.5, 6.75f, 2.25f } })
    {
        auto& transistor = made<TransistorBlock> (holder, "transistor", { { "bias", bias } });
        // The limits are worked out while processing, so one sample has to run first. Bias moves
        // them apart, 4.5 * 1.5 = 6.75 and 4.5 * 0.5 = 2.25, with a sum of 9 in both cases.
        transistor.process (one, one);
        EXPECT_FLOAT_EQ (transistor.positiveLimit, positive);
        EXPECT_FLOAT_EQ (transistor.negativeLimit, negative);
    }
    // A silicon stage at unity gain: the coupling high-pass passes a step's first sample whole.
    for (const auto& [u, expected] : { std::pair { 2.0f, 4.5f * std::tanh (2.0f / 4.5f) },
                                       std::pair { -2.0f, -4.5f * std::tanh (1.3f * 2.0f / 4.5f) } })
    {
        // A fresh block per step keeps filter state from the previous one out of the result. The
        // negative side is driven 1.3 times harder, so 2 comes out near 1.88 but -2 near -2.34.
        auto& transistor = made<TransistorBlock> (holder, "transistor", { { "gainDb", 0.0 }, { "couplingHz", 10.0 } });
        std::vector<float> x { u };
        transistor.process (x, x);
        EXPECT_NEAR (x[0], expected, 2e-3f * std::abs (expected));
    }

    auto& digital = made<DelayBlock> (holder, "delay", { { "kind", 0.0 }, { "toneHz", 800.0 } });
    digital.process (one, one);
    // A delay of kind 0 runs its tone filter at 9000 Hz although 800 is stored, and kind 1 below
    // ends at 3000 Hz although 12000 is stored.
    EXPECT_EQ (digital.tone.g, coefficientFor (9000.0, rate));
    auto& bucket = made<DelayBlock> (holder, "delay", { { "kind", 1.0 }, { "toneHz", 12000.0 } });
    bucket.process (one, one);
    EXPECT_EQ (bucket.tone.g, coefficientFor (3000.0, rate));

    auto& phaser = made<PhaserBlock> (holder, "phaser", { { "depth", 0.0 } });
    std::vector<float> many (64, 0.1f);
    phaser.process (many, many);
    // Without depth the sweep stands still at 200 Hz, which gives a coefficient of about -0.987.
    const double t = std::tan (juce::MathConstants<double>::pi * 200.0 / rate);
    EXPECT_FLOAT_EQ (phaser.allpass, (float)((t - 1.0) / (t + 1.0)));
}

TEST (PedalBlocks, LevelsBlendsAndQuietCases)
{
    std::unique_ptr<PedalEngine::Block> holder;
    const auto input = sine (512, 1000.0, 0.5f);

    auto silent = input;
    // A plain gain of -100 dB would leave about 5e-6 of this sine, but the block must give exact
    // zeros.
    made<OutputBlock> (holder, "output", { { "levelDb", -100.0 } }).process (silent, input);
    EXPECT_TRUE (std::all_of (silent.begin(), silent.end(), [] (float x) { return x == 0.0f; }));

    auto dry = input;
    made<ReverbBlock> (holder, "reverb", { { "mix", 0.0 } }).process (dry, input);
    EXPECT_EQ (dry, input);

    std::vector<float> processed (512, 0.25f);
    auto clean = processed;
    // The first buffer holds the processed signal and receives the result, and the second is the
    // clean input. Mix 0 must return the clean one bit for bit.
    made<BlendBlock> (holder, "blend", { { "mix", 0.0 } }).process (clean, input);
    EXPECT_EQ (clean, input);
    auto wet = processed;
    made<BlendBlock> (holder, "blend", { { "mix", 1.0 } }).process (wet, input);
    for (size_t i = 0; i < wet.size(); ++i)
        ASSERT_NEAR (wet[i], processed[i], 1e-7f) << i;

    auto& tremolo = made<TremoloBlock> (holder, "tremolo", { { "depth", 1.0 }, { "wave", 2.0 }, { "rateHz", 10.0 } });
    std::vector<float> ones (9600, 1.0f); // one period at 10 Hz
    std::vector<float> none;
    // An empty block must not move the oscillator, or the period measured next would start late.
    tremolo.process (none, none);
    EXPECT_EQ (tremolo.lfo.phase, 0.0f);
    tremolo.process (ones, ones);
    // At full depth this wave is nearly silent for half its period. The tolerance accepts 4224 to
    // 5376 quiet samples of 9600, which leaves room for the edges.
    const auto quiet = std::count_if (ones.begin(), ones.end(), [] (float x) { return x < 0.1f; });
    EXPECT_NEAR ((double)quiet / 9600.0, 0.5, 0.06);
}

TEST (PedalBlocks, EnvelopeFilterWithoutSensitivityStaysAtItsLowestFrequency)
{
    std::unique_ptr<PedalEngine::Block> holder;
    auto& wah = made<EnvelopeFilterBlock> (holder, "envelope-filter", { { "sensitivity", 0.0 } });
    nq::dsp::filters::StateVariableFilter reference;
    reference.prepare (rate);
    reference.setMode (nq::dsp::filters::StateVariableFilter::Mode::bandPass);
    reference.setCutoff (300.0, 0.7f);
    auto x = sine (2048, 700.0, 0.8f);
    // The block overwrites x, so the reference filter needs its own copy of the input.
    const auto input = x;
    wah.process (x, input);
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_FLOAT_EQ (x[i], 1.5f * reference.processSample (input[i])) << i;
}

TEST (PedalBlocks, DelayGlidesTowardsANewTime)
{
    std::unique_ptr<PedalEngine::Block> holder;
    auto& delay = made<DelayBlock> (holder, "delay", { { "timeMs", 100.0 } });
    std::vector<float> block (256, 0.0f);
    delay.process (block, block);
    // The first block starts right at its target, 100 ms or 9600 samples, without a glide.
    EXPECT_FLOAT_EQ (delay.smoothedDelay, (float)(0.1 * rate));
    delay.setValue (1, 500.0);
    delay.process (block, block);
    const double target = 0.5 * rate, start = 0.1 * rate;
    // Each sample closes 0.0005 of the remaining gap. After 256 samples about 88 percent of the
    // 38400 is left, so the delay stands near 14215 on its way to 48000.
    EXPECT_NEAR (delay.smoothedDelay, target + (start - target) * std::pow (1.0 - 0.0005, 256.0), 1.0);
    delay.reset();
    delay.process (block, block);
    EXPECT_FLOAT_EQ (delay.smoothedDelay, (float)target); // after a reset it starts at the target
}

TEST (PedalBlocks, EveryBlockStaysFiniteOnHardInput)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> full (-1.0f, 1.0f);
    for (const auto& type : pedal::catalog().getTypes())
        for (double sampleRate : { 88200.0, 96000.0, 192000.0 })
            for (int signal = 0; signal < 4; ++signal)
            {
                juce::ScopedNoDenormals noDenormals;
                auto block = PedalEngine::makeBlock (type.id);
                ASSERT_NE (block, nullptr) << type.id;
                for (size_t i = 0; i < type.parameters.size(); ++i)
                    block->setValue ((int)i, type.parameters[i].defaultValue);
                block->prepare (sampleRate, 1024);
                std::vector<float> x (1024);
                bool finite = true;
                // Forty blocks are 40960 samples, about 0.43 s at 96 kHz. The loop ends at the
                // first bad block, so the failure names the combination that caused it.
                for (int b = 0; b < 40 && finite; ++b)
                {
                    for (size_t i = 0; i < x.size(); ++i)
                    {
                        // Time runs on across blocks, so the sine has no jumps at their borders.
                        const double t = (double)(b * 1024 + (int)i) / sampleRate;
                        x[i] = signal == 0   ? 0.0f
                               : signal == 1 ? 1.0f
                               : signal == 2 ? full (random)
                                             : (float)std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * t);
                    }
                    const auto in = x;
                    block->process (x, in);
                    // The bound of 1000 catches a signal that is growing well before it overflows
                    // to infinity.
                    finite = std::all_of (x.begin(), x.end(),
                                          [] (float v) { return std::isfinite (v) && std::abs (v) < 1000.0f; });
                }
                EXPECT_TRUE (finite) << type.id << " at " << sampleRate << " signal " << signal;
            }
}
} // namespace pedalblockstest
