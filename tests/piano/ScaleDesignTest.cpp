/*
 * Pins the values computeNote derives from a model's design, a MIDI note and the tuning of A4:
 * lengths, winding, string and partial counts, hammers and dampers. Checks at both ends of the
 * keyboard and beside each change of stringing or damping hold the boundaries in place. A sweep
 * over 88 keys guards the order of lengths, and damperEfficiency is checked on one note.
 */
#include "nq/piano/board/ScaleDesign.h"

#include <gtest/gtest.h>

using namespace nq::piano;

namespace
{
const ModelKind allModels[] { ModelKind::SmallGrand, ModelKind::Upright, ModelKind::ConcertGrand };
}

TEST (ScaleDesign, ConcertGrandA4HasThePlainTrichordOfTheDesign)
{
    // Note 69 is A4 itself, so its frequency must equal the tuning exactly. Length is in metres;
    // the diameter is turned into millimetres below.
    const auto p = computeNote (scaleDesign (ModelKind::ConcertGrand), 69, 440.0);
    EXPECT_DOUBLE_EQ (p.frequency, 440.0);
    EXPECT_NEAR (p.length, 0.3997, 0.0005);
    EXPECT_FALSE (p.wound);
    EXPECT_NEAR (p.diameter * 1000.0, 1.011, 0.002);
    EXPECT_EQ (p.strings, 3);
    EXPECT_EQ (p.partials, 31);
}

TEST (ScaleDesign, EndKeysOfEveryModel)
{
    for (auto model : allModels)
    {
        // Expected values that differ between models are written as a constant times the design's
        // own factor, so the same lines serve the three designs.
        const auto& d = scaleDesign (model);
        const auto low = computeNote (d, 21, 440.0);
        EXPECT_EQ (low.strings, 1) << d.name;
        EXPECT_TRUE (low.wound) << d.name;
        EXPECT_TRUE (low.hasDamper) << d.name;
        EXPECT_NEAR (low.damperDecay, 13.82 * d.damperStrength, 1e-9) << d.name;
        EXPECT_NEAR (low.hammer.dizo, 0.006 * d.hammerDizoScale, 1e-12) << d.name;
        EXPECT_DOUBLE_EQ (low.hammer.exponent, 2.2) << d.name;
        EXPECT_NEAR (low.hammer.stiffness, 1e8, 1e-3) << d.name;
        EXPECT_EQ (low.partials, 128) << d.name;

        const auto high = computeNote (d, 108, 440.0);
        EXPECT_DOUBLE_EQ (high.strikePosition, 0.0625) << d.name;
        EXPECT_NEAR (high.hammerWidth, 0.010, 1e-12) << d.name;
        EXPECT_FALSE (high.hasDamper) << d.name;
        EXPECT_DOUBLE_EQ (high.companionLevel, 0.03) << d.name;
        EXPECT_DOUBLE_EQ (high.damperWidth, 0.25) << d.name;
        EXPECT_EQ (high.partials, 3) << d.name;

        // Both sides of the step from one string to two: 28 is the last single, 29 the first pair,
        // and that pair is still wound.
        EXPECT_EQ (computeNote (d, 28, 440.0).strings, 1) << d.name;
        const auto n29 = computeNote (d, 29, 440.0);
        EXPECT_EQ (n29.strings, 2) << d.name;
        EXPECT_TRUE (n29.wound) << d.name;
        // The dampers end between 88 and 89, so moving that limit by one key fails here.
        EXPECT_TRUE (computeNote (d, 88, 440.0).hasDamper) << d.name;
        EXPECT_FALSE (computeNote (d, 89, 440.0).hasDamper) << d.name;
    }
}

TEST (ScaleDesign, WoundSplitFollowsTheDesign)
{
    // The same key lies on different sides of the split: a wound pair on the two smaller pianos,
    // three plain strings on the concert grand.
    const struct
    {
        ModelKind model;
        bool wound;
        int strings;
    } cases[] { { ModelKind::SmallGrand, true, 2 },
                { ModelKind::Upright, true, 2 },
                { ModelKind::ConcertGrand, false, 3 } };
    for (const auto& c : cases)
    {
        const auto p = computeNote (scaleDesign (c.model), 54, 440.0);
        EXPECT_EQ (p.wound, c.wound) << scaleDesign (c.model).name;
        EXPECT_EQ (p.strings, c.strings) << scaleDesign (c.model).name;
    }
}

TEST (ScaleDesign, LengthsGrowTowardsTheBassBelowTheirLimit)
{
    for (auto model : allModels)
    {
        const auto& d = scaleDesign (model);
        // Larger than any string, so the first key passes.
        double previous = 1e9;
        for (int n = 21; n <= 108; ++n)
        {
            const auto p = computeNote (d, n, 440.0);
            // Strictly shorter than the key below. Two neighbours both cut off at maxLength would
            // be equal and fail, so at most the lowest key may reach the limit.
            EXPECT_LT (p.length, previous) << d.name << " note " << n;
            EXPECT_LE (p.length, d.maxLength);
            previous = p.length;
        }
    }
}

TEST (ScaleDesign, NotesOutsideTheKeyboardTakeTheEndKey)
{
    const auto& d = scaleDesign (ModelKind::SmallGrand);
    // The returned note is the key actually used: 5 becomes 21 and 120 becomes 108, and the other
    // values belong to that key too.
    EXPECT_EQ (computeNote (d, 5, 440.0).note, 21);
    EXPECT_DOUBLE_EQ (computeNote (d, 5, 440.0).length, computeNote (d, 21, 440.0).length);
    EXPECT_EQ (computeNote (d, 120, 440.0).note, 108);
}

TEST (ScaleDesign, DamperGripsTheFundamentalFullyAndCapsTheRisingWeight)
{
    const auto p = computeNote (scaleDesign (ModelKind::SmallGrand), 48, 440.0);
    EXPECT_NEAR (damperEfficiency (p, 1), 1.0, 1e-12);
    // By partial 21 the weight has reached its cap of 3, so the efficiency lies between 0.45 x 3 =
    // 1.35 and 4 x 3 = 12 whatever the position of the damper does to a single partial.
    for (int k = 21; k <= 40; ++k)
    {
        const double e = damperEfficiency (p, k);
        EXPECT_GE (e, 0.45 * 3.0 - 1e-12);
        EXPECT_LE (e, 4.0 * 3.0 + 1e-12);
    }
}
