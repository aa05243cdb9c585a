/*
 * Runs PedalEngine on known signals and checks the gain it applies, how it treats input outside
 * its limits, and that playing allocates no memory. Control goes from a PedalModel, made by hand
 * or compiled from a template, through prepare to setKnob and process, which works in place. The
 * small helpers at the top supply repeatable noise and one-block models whose whole effect is a
 * level, so the expected output is a plain factor.
 */
#include "BuilderTestSupport.h"

#include "nq/ampsim/pedals/CircuitBuilders.h"
#include "nq/ampsim/custompedal/PedalEngine.h"
#include "nq/test/AllocationCounter.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <random>

namespace pedalenginetest
{
using namespace nq::ampsim;
using test::BuilderDocument;

// The fixed default seed gives the same samples on each call, which the comparisons between two
// engines rely on.
std::vector<float> noise (size_t n, unsigned seed = 3)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> full (-1.0f, 1.0f);
    std::vector<float> x (n);
    for (auto& v : x)
        v = full (random);
    return x;
}

PedalModel levelModel (std::map<juce::String, double> output, std::vector<PedalModel::Knob> knobs = {})
{
    PedalModel model;
    model.blocks = { { "output", std::move (output) } };
    model.knobs = std::move (knobs);
    return model;
}

// The knob runs from -30 to 12 dB on the first block, with linear travel.
PedalModel::Knob levelKnob (const char* parameter = "levelDb")
{
    return { "Level", 0, parameter, -30.0, 12.0, false, 0.5 };
}

// The buffer is taken by value, so the caller's input stays intact for the comparison.
std::vector<float> played (PedalEngine& engine, std::vector<float> x)
{
    engine.process (x);
    return x;
}

TEST (PedalEngine, EdgeCases)
{
    const auto input = noise (256);
    PedalEngine unprepared;
    EXPECT_EQ (played (unprepared, input), input);

    PedalModel unknown;
    unknown.blocks = { { "time-machine", { { "year", 1985.0 } } } };
    for (const auto& model : { PedalModel(), unknown })
    {
        PedalEngine engine;
        engine.prepare (96000.0, 256, model);
        EXPECT_EQ (played (engine, input), input);
    }

    // Unknown ids are skipped, known ones land in their slot.
    PedalEngine halved;
    // -6.0206 dB is a factor of 10^(-6.0206 / 20) = 0.5.
    halved.prepare (96000.0, 256, levelModel ({ { "levelDb", -6.0206 }, { "volume", 12.0 } }));
    EXPECT_NEAR (played (halved, input)[10], 0.5f * input[10], 1e-5f);

    PedalEngine engine;
    auto model = levelModel ({}, { levelKnob(), levelKnob ("volume") });
    engine.prepare (96000.0, 256, model);
    engine.setKnob (1, 1.0f); // bound to no parameter
    EXPECT_EQ (played (engine, input), input);
    // The position is held at 1, so the level is 12 dB, a factor of 10^0.6, about 3.98. It must
    // have taken hold by sample 10.
    engine.setKnob (0, 1.5f); // beyond the end: the maximum
    EXPECT_NEAR (played (engine, input)[10], std::pow (10.0f, 0.6f) * input[10], 1e-4f);

    // The engine binds six knobs; a seventh (or any index beyond) is refused, not read out of bounds.
    auto seven = levelModel ({});
    for (int k = 0; k < 7; ++k)
        seven.knobs.push_back (levelKnob());
    PedalEngine many;
    many.prepare (96000.0, 256, seven);
    // Bound to the level, any of these three calls would raise the output by 12 dB.
    many.setKnob (6, 1.0f);
    many.setKnob (7, 1.0f);
    many.setKnob (-1, 1.0f);
    EXPECT_EQ (played (many, input), input);
    // Index 5 is the last knob that is bound; position 0 gives -30 dB.
    many.setKnob (5, 0.0f);
    EXPECT_NEAR (played (many, input)[10], std::pow (10.0f, -1.5f) * input[10], 1e-5f);

    // Longer than prepared: only the leading samples are processed.
    PedalEngine shortBlocks;
    shortBlocks.prepare (96000.0, 64, levelModel ({ { "levelDb", -100.0 } }));
    const auto longer = played (shortBlocks, input);
    // The check is for exact zero, not for a hundred-thousandth of the input: -100 dB has to count
    // as silence.
    EXPECT_EQ (longer[63], 0.0f);
    EXPECT_EQ (longer[64], input[64]);

    // Logarithmic travel needs a minimum above zero. The first two ranges start at 0 and -1, so
    // they fall back to linear: -1 + 2 x 0.75 = 0.5. From 20 to 1500 the middle is the geometric
    // mean, about 173.
    EXPECT_EQ (PedalModel::knobValue ({ "", 0, "", 0.0, 10.0, true, 0.0 }, 0.5), 5.0);
    EXPECT_EQ (PedalModel::knobValue ({ "", 0, "", -1.0, 1.0, true, 0.0 }, 0.75), 0.5);
    EXPECT_NEAR (PedalModel::knobValue ({ "", 0, "", 20.0, 1500.0, true, 0.0 }, 0.5), std::sqrt (20.0 * 1500.0), 1e-9);
    // A position that is not a number gives the minimum.
    EXPECT_EQ (PedalModel::knobValue ({ "", 0, "", 0.0, 10.0, false, 0.0 }, std::nan ("")), 0.0);
}

TEST (PedalEngine, PreparingAgainStartsOverFromTheModel)
{
    BuilderDocument board (false);
    pedal::buildTemplate (board.document, 5);
    const auto model = pedal::compile (board.document);
    ASSERT_TRUE (model.has_value());
    const auto input = noise (512);

    PedalEngine used, fresh;
    used.prepare (96000.0, 512, *model);
    used.setKnob (0, 0.2f);
    played (used, input);
    used.prepare (96000.0, 512, *model);
    fresh.prepare (96000.0, 512, *model);
    // Both engines get the same position again. If the reused one remembered 0.2 and skipped the
    // call, it would play the model's default instead.
    for (auto* engine : { &used, &fresh })
        engine->setKnob (0, 0.2f);
    EXPECT_EQ (played (used, input), played (fresh, input));
    EXPECT_EQ (used.getModel(), *model);
}

TEST (PedalEngine, EveryTemplatePlaysFiniteAndWithoutAllocating)
{
    for (int t = 0; t < 10; ++t)
        for (double hostRate : { 44100.0, 48000.0, 96000.0 })
        {
            juce::ScopedNoDenormals noDenormals;
            BuilderDocument board (false);
            pedal::buildTemplate (board.document, t);
            const auto model = pedal::compile (board.document);
            ASSERT_TRUE (model.has_value());
            PedalEngine engine;
            const double rate = 2.0 * hostRate;
            engine.prepare (rate, 1024, *model);
            const auto hiss = noise (1024, (unsigned)t);
            std::vector<float> x (1024);
            bool finite = true;
            size_t allocations = 0;
            for (int b = 0; b < 60; ++b)
            {
                for (size_t i = 0; i < x.size(); ++i)
                {
                    // Fifteen blocks each of silence, a constant 1, noise and a 1 kHz sine. The
                    // time counts on across blocks, so the sine has no jumps.
                    const int signal = b / 15;
                    const double time = (double)(b * 1024 + (int)i) / rate;
                    x[i] = signal == 0   ? 0.0f
                           : signal == 1 ? 1.0f
                           : signal == 2 ? hiss[i]
                                         : (float)std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * time);
                }
                // Counting starts once the input is ready, so it covers just the knobs, process
                // and reset.
                nq::test::AllocationCounter counter;
                // Each knob steps through 0, 0.1 up to 1 and round again, offset from its
                // neighbour. Templates with fewer than six knobs have to ignore the rest.
                for (int k = 0; k < 6; ++k)
                    engine.setKnob (k, (float)((b + k) % 11) / 10.0f);
                engine.process (x);
                // Block 30 is the first with noise, so reset meets an engine that is full of
                // signal.
                if (b == 30)
                    engine.reset();
                allocations += counter.count();
                finite = finite && std::all_of (x.begin(), x.end(),
                                                [] (float v) { return std::isfinite (v) && std::abs (v) < 100.0f; });
            }
            EXPECT_TRUE (finite) << "template " << t << " at " << hostRate;
            EXPECT_EQ (allocations, 0u) << "template " << t;
        }
}

TEST (PedalEngine, BlocksAllocateNothingOnTheAudioThread)
{
    for (const auto& type : pedal::catalog().getTypes())
    {
        auto block = PedalEngine::makeBlock (type.id);
        for (size_t i = 0; i < type.parameters.size(); ++i)
            block->setValue ((int)i, type.parameters[i].defaultValue);
        block->prepare (96000.0, 128);
        auto x = noise (128);
        const auto in = x;
        nq::test::AllocationCounter counter;
        // The values jump from default to maximum after prepare, so the memory taken there must
        // already do for the largest settings.
        for (size_t i = 0; i < type.parameters.size(); ++i)
            block->setValue ((int)i, type.parameters[i].maximum);
        block->process (x, in);
        block->reset();
        block->process (x, in);
        EXPECT_EQ (counter.count(), 0u) << type.id;
    }
}
} // namespace pedalenginetest
