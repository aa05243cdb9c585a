/*
 * Builds small wavetables from lists of harmonic amplitudes and checks their rows, level choice
 * and reading, then measures the factory tables against their recipes. A table holds frames, and
 * each frame has one row per level, with fewer harmonics on the higher levels. The factory tests
 * measure harmonics on level 0, where the full recipe is present.
 */
#include "nq/wave/engine/FactoryWavetables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
using nq::wave::engine::factoryWavetables;
using nq::wave::engine::Wavetable;

// The first value is harmonic 1, not a constant offset, so harmonic h sits at index h - 1.
std::vector<double> harmonics (std::initializer_list<double> values) { return { values }; }

TEST (Wavetable, AFundamentalRendersASineOnEveryLevel)
{
    const std::vector<std::vector<double>> frames { harmonics ({ 1.0 }) };
    const Wavetable table ("test", frames);
    for (int level = 0; level < Wavetable::levels; ++level)
    {
        const float* row = table.row (0, level);
        // A cycle has 2048 samples, so a sine peaks at a quarter, 512, and dips at three quarters,
        // 1536.
        EXPECT_NEAR (row[512], 1.0f, 1.0e-6f);
        EXPECT_NEAR (row[1536], -1.0f, 1.0e-6f);
        EXPECT_NEAR (row[0], 0.0f, 1.0e-6f);
        // The row has one sample more than the cycle, a copy of the first, so the neighbour of the
        // last sample can be read without wrapping.
        EXPECT_EQ (row[2048], row[0]);
    }
}

TEST (Wavetable, LevelZeroOfASawPeaksAtOneAndTheNarrowestLevelKeepsItsGain)
{
    std::vector<double> saw (1024);
    for (std::size_t h = 1; h <= saw.size(); ++h)
        saw[h - 1] = 1.0 / static_cast<double> (h);
    // The second frame has a peak of zero, so scaling a frame to its peak must not divide by it.
    const std::vector<std::vector<double>> frames { saw, std::vector<double> (1024, 0.0) };
    const Wavetable table ("saw", frames);
    float peak0 = 0.0f, peak10 = 0.0f;
    for (int n = 0; n < Wavetable::cycle; ++n)
    {
        peak0 = std::max (peak0, std::abs (table.row (0, 0)[n]));
        peak10 = std::max (peak10, std::abs (table.row (0, 10)[n]));
        EXPECT_EQ (table.row (1, 0)[n], 0.0f); // a frame of zeros stays silent
    }
    EXPECT_NEAR (peak0, 1.0f, 1.0e-5f);
    // The raw saw peaks near 1.85 and is scaled to 1 on level 0. The narrowest level keeps only
    // the fundamental, of amplitude 1, under the same scale: 1 / 1.85 = 0.54. Scaling each level
    // to its own peak would give 1 here.
    EXPECT_NEAR (peak10, 0.54f, 0.01f);
}

TEST (Wavetable, MipLevelFollowsTheFrequencyAndRate)
{
    struct Case
    {
        double frequency, rate;
        int level;
    };
    // With 1024 harmonics on level 0 and half as many on each next level, 440 Hz at 48 kHz has
    // room for 54 below 24 kHz: the 64 of level 4 are too many, the 32 of level 5 fit. At 12 kHz
    // the second harmonic would fall right on 24 kHz, so only the fundamental is left. A frequency
    // that is not a number still gets a valid level.
    for (const auto& c :
         { Case { 440, 48000, 5 }, Case { 20, 48000, 0 }, Case { 12000, 48000, 10 }, Case { 440, 44100, 5 },
           Case { 0.5, 48000, 0 }, Case { 0.5, 192000, 0 }, Case { std::nan (""), 48000, 0 } })
        EXPECT_EQ (Wavetable::mipFor (c.frequency, c.rate), c.level) << c.frequency << " Hz at " << c.rate;
}

TEST (Wavetable, ReadWrapsThePhaseAndClampsThePosition)
{
    std::vector<std::vector<double>> frames;
    for (int f = 0; f < 16; ++f)
        frames.push_back (harmonics ({ 1.0, 0.1 * f }));
    const Wavetable table ("sixteen", frames);
    EXPECT_EQ (table.read (1.25, 0.3f, 0), table.read (0.25, 0.3f, 0));
    // A negative phase wraps upwards to 0.75; merely dropping the whole part would leave it
    // negative and outside the row.
    EXPECT_EQ (table.read (-0.25, 0.3f, 0), table.read (0.75, 0.3f, 0));
    EXPECT_EQ (table.read (0.1, -0.3f, 0), table.read (0.1, 0.0f, 0));
    EXPECT_EQ (table.read (0.1, 1.7f, 0), table.read (0.1, 1.0f, 0));
    // Position 0.5 of 16 frames sits halfway between frames 7 and 8.
    const float mid = table.read (0.1, 0.5f, 0);
    // Positions 0 to 1 spread over frames 0 to 15, so 7/15 and 8/15 fall on whole frames.
    const float a = table.read (0.1, 7.0f / 15.0f, 0), b = table.read (0.1, 8.0f / 15.0f, 0);
    EXPECT_NEAR (mid, 0.5f * (a + b), 1.0e-5f);
    // A phase a hair below a whole cycle stays inside the row.
    EXPECT_TRUE (std::isfinite (table.read (std::nextafter (1.0, 0.0), 0.5f, 0)));
}

/** Harmonic amplitudes of one level-0 row, by a plain DFT at the harmonics asked. */
double harmonicOf (const float* row, int h)
{
    // Only the sine part is summed, so the result keeps its sign and a negative partial can be
    // told from a positive one. The factor 2 / 2048 makes a sine of amplitude 1 read as 1.
    double s = 0.0;
    for (int n = 0; n < Wavetable::cycle; ++n)
        s += row[n] * std::sin (2.0 * std::numbers::pi * h * n / Wavetable::cycle);
    return 2.0 * s / Wavetable::cycle;
}

TEST (FactoryWavetables, NamesComeInTableOrderAndTheListIsBuiltOnce)
{
    const auto tables = factoryWavetables();
    const char* names[] {
        "Basic Shapes", "Pulse Width", "Resonant Sweep", "Vowels",     "Hard Sync", "Metallic",
        "Drawbars",     "Growl",       "Pipe Organ",     "FM Classic", "FM Glass",  "Spectral Drift"
    };
    // Stops the test on a wrong count, since the loop below indexes the twelve names by table.
    ASSERT_EQ (tables.size(), 12u);
    int frames = 0;
    for (std::size_t i = 0; i < tables.size(); ++i)
    {
        EXPECT_EQ (tables[i].name, names[i]);
        frames += tables[i].frameCount;
    }
    EXPECT_EQ (frames, 236);
    // The same address on a second call shows that the tables were not built again.
    EXPECT_EQ (factoryWavetables().data(), tables.data());
}

TEST (FactoryWavetables, FramesHoldTheirRecipes)
{
    const auto tables = factoryWavetables();
    // Sines: Basic Shapes frame 0, Drawbars frame 0, both FM tables' frame 0.
    for (const auto& [table, frame] :
         { std::pair { 0, 0 }, std::pair { 6, 0 }, std::pair { 9, 0 }, std::pair { 10, 0 } })
    {
        const float* row = tables[static_cast<std::size_t> (table)].row (frame, 0);
        EXPECT_NEAR (harmonicOf (row, 1), 1.0, 1.0e-3) << tables[static_cast<std::size_t> (table)].name;
        EXPECT_NEAR (harmonicOf (row, 2), 0.0, 1.0e-3) << tables[static_cast<std::size_t> (table)].name;
    }
    // Metallic: twelve partials, those at 3, 7, 13, 23, 37 and 59 negative.
    const auto& metallic = tables[5];
    for (int frame = 0; frame < metallic.frameCount; ++frame)
    {
        const float* row = metallic.row (frame, 0);
        for (int p : { 3, 7, 13, 23, 37, 59 })
            EXPECT_LT (harmonicOf (row, p), 0.0) << "frame " << frame << " partial " << p;
        for (int p : { 1, 4, 11, 18, 29, 47 })
            EXPECT_GT (harmonicOf (row, p), 0.0) << "frame " << frame << " partial " << p;
        // Harmonic 2 is not among the twelve partials, so it must be absent.
        EXPECT_NEAR (harmonicOf (row, 2), 0.0, 1.0e-4);
    }
    // Drawbars frame 3: stops 0 and 1 full, stop 2 at 0.6 of its weight.
    const float* drawbars = tables[6].row (3, 0);
    // The frame is scaled as a whole, so only ratios to the fundamental can be compared with the
    // recipe; the scale cancels out.
    const double h1 = harmonicOf (drawbars, 1);
    EXPECT_NEAR (harmonicOf (drawbars, 2) / h1, 1.0 / std::sqrt (2.0), 1.0e-3);
    // A stop weighs one over the root of its harmonic, so the third gives 0.6 / 1.732, about
    // 0.346.
    EXPECT_NEAR (harmonicOf (drawbars, 3) / h1, 0.6 / std::sqrt (3.0), 1.0e-3);
    EXPECT_NEAR (harmonicOf (drawbars, 4), 0.0, 1.0e-4);
    // Spectral Drift: nothing above harmonic 72.
    for (int frame : { 0, 11, 23 })
        for (int h : { 73, 100, 400 })
            EXPECT_NEAR (harmonicOf (tables[11].row (frame, 0), h), 0.0, 1.0e-5);
}
} // namespace
