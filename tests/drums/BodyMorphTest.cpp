/*
 * Checks how far a measured drum body is bent when the settings or the model move away from those
 * it was recorded with. Two builds, the anchor and the target, go through BodyMorph::compute,
 * which yields pitch, decay and level ratios for each measured mode and a residual for the rest.
 * Tests that compute ratios fill the Bessel table first; the one that only compares builds does
 * without it.
 */
#include "nq/drums/body/BodyMorph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace nq::drums;

// The modes differ in frequency alone, so differences between their ratios come from where they
// lie in the spectrum.
std::vector<BodyMode> measuredModes (const std::vector<float>& frequencies)
{
    std::vector<BodyMode> modes;
    for (float f : frequencies)
        modes.push_back ({ f, 5.0f, 0.0f });
    return modes;
}

struct Ratios
{
    std::vector<float> pitch, decay, level;
    BodyMorph::Residual residual;
};

Ratios morph (const MorphBuild& anchor, const MorphBuild& target, const std::vector<BodyMode>& modes)
{
    // The lists start at -1, which no ratio can be, so an entry that compute leaves unwritten
    // stands out in the expectations.
    Ratios r { std::vector<float> (modes.size(), -1.0f),
               std::vector<float> (modes.size(), -1.0f),
               std::vector<float> (modes.size(), -1.0f),
               {} };
    // The decay comes back twice, as the return value and inside the residual, and the two must be
    // equal.
    const float decay = BodyMorph::compute (anchor, target, modes, r.pitch, r.decay, r.level, r.residual);
    EXPECT_EQ (decay, r.residual.decay);
    return r;
}

// Reaches from 0.5 Hz to 15 kHz, so that modes far below and far above a drum's own membrane modes
// are tried along with those between.
const std::vector<float> spread { 0.5f,    60.0f,   180.0f,  250.0f,  400.0f,  700.0f,
                                  1200.0f, 2500.0f, 5000.0f, 9000.0f, 15000.0f };

TEST (BodyMorph, AnAnchorEqualToItsTargetChangesNothing)
{
    prepareBesselTable();
    for (const auto family : { Family::kick, Family::snare, Family::tom })
    {
        const DrumModel model =
            family == Family::kick ? kickModels()[1] : (family == Family::snare ? snareModels()[2] : tomModel (1, 2));
        PieceSettings settings;
        settings.port = family == Family::kick;
        // One build serves as both anchor and target, so each ratio must come out as 1, also at
        // the ends of the spectrum where a mode has no near neighbour.
        const auto build = BodyMorph::build (family, model, settings);
        const auto r = morph (build, build, measuredModes (spread));
        for (std::size_t i = 0; i < spread.size(); ++i)
        {
            EXPECT_FLOAT_EQ (r.pitch[i], 1.0f) << spread[i];
            EXPECT_FLOAT_EQ (r.decay[i], 1.0f) << spread[i];
            EXPECT_FLOAT_EQ (r.level[i], 1.0f) << spread[i];
        }
        EXPECT_FLOAT_EQ (r.residual.level, 1.0f);
        EXPECT_FLOAT_EQ (r.residual.pitch, 1.0f);
        EXPECT_FLOAT_EQ (r.residual.decay, 1.0f);
    }
}

TEST (BodyMorph, TuneMufflingAndDecayReachTheBodyElsewhere)
{
    PieceSettings base, changed;
    changed.tune = 7.0f;
    changed.muffling = 0.9f;
    changed.decay = 0.3f;
    const auto a = BodyMorph::build (Family::snare, snareModels()[0], base);
    const auto b = BodyMorph::build (Family::snare, snareModels()[0], changed);
    // Tune, muffling and decay must leave the spec untouched: its decay stays 1.0 although the
    // settings ask for 0.3.
    EXPECT_EQ (a.spec.batterTension, b.spec.batterTension);
    EXPECT_EQ (a.spec.damping, b.spec.damping);
    EXPECT_EQ (b.spec.decay, 1.0);
    // The earlier changes stay in place, so the third build shows that the resonant head's tune
    // moves its own tension and leaves the batter's alone, even with tune at 7.
    changed.resoTune = 3.0f;
    changed.stick = 3;
    const auto c = BodyMorph::build (Family::snare, snareModels()[0], changed);
    EXPECT_GT (c.spec.resonantTension, a.spec.resonantTension);
    EXPECT_EQ (c.spec.batterTension, a.spec.batterTension);
    EXPECT_EQ (c.stick.mass, stickData (handSticks()[3]).mass);
}

TEST (BodyMorph, ASofterStickDullsHighModesMost)
{
    prepareBesselTable();
    PieceSettings hard, soft;
    hard.stick = 0; // wood tip
    soft.stick = 2; // rods: a longer contact
    const auto anchor = BodyMorph::build (Family::snare, snareModels()[0], hard);
    const auto target = BodyMorph::build (Family::snare, snareModels()[0], soft);
    // The rest of the test rests on this premise: if the second stick did not stay longer on the
    // head, falling levels would prove nothing about contact time.
    ASSERT_GT (BodyMorph::contactSeconds (target.stick), BodyMorph::contactSeconds (anchor.stick));
    const auto r = morph (anchor, target, measuredModes ({ 400.0f, 1600.0f, 6000.0f }));
    EXPECT_LT (r.level[1], r.level[0]);
    EXPECT_LT (r.level[2], r.level[1]);
    EXPECT_LT (r.residual.level, 1.0f);
    EXPECT_GE (r.residual.level, 0.4f);
}

TEST (BodyMorph, FarAboveThePairedModesOnlyShellAndContactCount)
{
    prepareBesselTable();
    PieceSettings base, retuned;
    retuned.resoTune = 6.0f;
    retuned.strike = 0.8f;
    const auto anchor = BodyMorph::build (Family::tom, tomModel (0, 1), base);
    const auto target = BodyMorph::build (Family::tom, tomModel (0, 1), retuned);
    // Finds the highest membrane mode of the anchor. Only the first count entries are read, and
    // those with a negative order are left out.
    const auto modes = computeMembraneModes (anchor.spec);
    double highest = 0.0;
    for (std::size_t i = 0; i < modes.count; ++i)
        if (modes.shapes[i].order >= 0)
            highest = std::max (highest, modes.modes[i].frequency);
    ASSERT_GT (highest, 0.0);

    // All three lie more than four times above the highest mode found: with 1000 Hz they are 4050,
    // 6000 and 9000 Hz.
    const std::vector<float> above { static_cast<float> (4.05 * highest), static_cast<float> (6.0 * highest),
                                     static_cast<float> (9.0 * highest) };
    const auto r = morph (anchor, target, measuredModes (above));
    for (std::size_t i = 0; i < above.size(); ++i)
    {
        // Same model and stick: no shell, shell-level or contact change, so the level stays and the pitch is the high
        // band's half.
        EXPECT_FLOAT_EQ (r.pitch[i], r.pitch[0]);
        EXPECT_FLOAT_EQ (r.level[i], 1.0f);
        // The expected decay ratio is the target's batter decay over the anchor's, limited to a
        // factor of 8 either way. From 4 to 12 gives 3, while from 0.5 to 8 would give 16 and is
        // held at 8. The floor of 0.01 keeps zero out of the division and the logarithm.
        const double physical = std::log (std::max (0.01, batterDecayAt (target.spec, above[i])) /
                                          std::max (0.01, batterDecayAt (anchor.spec, above[i])));
        EXPECT_NEAR (r.decay[i], std::exp (std::clamp (physical, -std::log (8.0), std::log (8.0))), 1e-5);
    }
}

TEST (BodyMorph, WritesOnlyTheShortestListsLength)
{
    prepareBesselTable();
    PieceSettings base, changed;
    changed.head = 2;
    const auto anchor = BodyMorph::build (Family::kick, kickModels()[0], base);
    const auto target = BodyMorph::build (Family::kick, kickModels()[3], changed);
    const auto modes = measuredModes (spread);
    // Only the decay list is short. Its four entries must also limit what is written to the two
    // longer lists, or the ratios of one mode would not belong together.
    std::vector<float> pitch (spread.size(), -1.0f), decay (4, -1.0f), level (spread.size(), -1.0f);
    BodyMorph::Residual residual;
    BodyMorph::compute (anchor, target, modes, pitch, decay, level, residual);
    for (std::size_t i = 0; i < spread.size(); ++i)
    {
        if (i < 4)
        {
            // The lower bounds are positive, so they also prove that the entry was written over
            // its -1.
            EXPECT_GE (pitch[i], 0.25f);
            EXPECT_LE (pitch[i], 4.0f);
            EXPECT_GE (decay[i], 0.125f);
            EXPECT_LE (decay[i], 8.0f);
            EXPECT_GE (level[i], 1.0f / 6.0f);
            EXPECT_LE (level[i], 6.0f);
        }
        else
        {
            EXPECT_EQ (pitch[i], -1.0f);
            EXPECT_EQ (level[i], -1.0f);
        }
    }
    EXPECT_GE (residual.decay, 0.25f);
    EXPECT_LE (residual.decay, 4.0f);
}
} // namespace
