/*
 * Exercises the circuit filter from its parts list up to its sound. Parts are addressed by index,
 * and calibration turns knob values into bias currents. A model is prepared with a rate and parts,
 * given its two bias currents and then run sample by sample. It carries capacitor voltages from
 * one sample to the next, so the audio tests let it settle before they measure.
 */
#include "nq/wave/circuit/OtaCascadeModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace
{
using namespace nq::wave::circuit;

TEST (FilterParts, FindGetSetAndValidateByIndex)
{
    EXPECT_EQ (findComponent ("rq2"), 15);
    EXPECT_EQ (findComponent ("rl"), 16);
    EXPECT_EQ (findComponent ("RQ2"), -1);
    EXPECT_EQ (findComponent (""), -1);
    EXPECT_EQ (findComponent ("c5"), -1);

    OtaCascadeComponents c = characterComponents (0);
    // Indices outside the parts list are harmless: reading gives 0 and writing is ignored.
    EXPECT_EQ (getValue (c, 17), 0.0);
    EXPECT_EQ (getValue (c, 5), c.c[1]);
    setValue (c, -1, 5.0);
    setValue (c, 7, 270.0);
    EXPECT_EQ (c.rg[1], 270.0);

    struct Case
    {
        int index;
        double value;
        int expected;
    };
    // The expected value is the index of the offending part, or -1 if the parts are valid. The
    // lower limit of part 1 is inclusive: 4.4 passes and 4.39 does not.
    for (const auto& k :
         { Case { -1, 0, -1 }, Case { 1, 4.4, -1 }, Case { 1, 4.39, 1 },
           Case { 8, std::numeric_limits<double>::quiet_NaN(), 8 }, Case { 16, 1e11, 16 }, Case { 2, 0.0, 2 } })
    {
        OtaCascadeComponents parts = characterComponents (0);
        setValue (parts, k.index, k.value);
        EXPECT_EQ (validate (parts), k.expected) << k.index << " = " << k.value;
    }
    OtaCascadeComponents both = characterComponents (0);
    both.rin = 1.0;
    both.rl = 1.0;
    // With parts 0 and 16 both bad, the lower index is reported.
    EXPECT_EQ (validate (both), 0);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (validate (characterComponents (i)), -1);
    // Comparing addresses shows that an index out of range is clamped to the nearest character and
    // that no copy is made.
    EXPECT_EQ (&characterComponents (-3), &characterComponents (0));
    EXPECT_EQ (&characterComponents (9), &characterComponents (6));
}

TEST (FilterParts, CalibrationHitsTheKnobValuesOnClassicParts)
{
    const auto& classic = characterComponents (0);
    EXPECT_NEAR (stageCutoffHz (classic, 0, OtaCascadeCalibration::biasForCutoff (1000)), 1000.0, 1.0e-6);
    EXPECT_EQ (OtaCascadeCalibration::biasForCutoff (-5), 0.0);
    EXPECT_EQ (OtaCascadeCalibration::biasForCutoff (1.0e6), 0.002);
    EXPECT_NEAR (OtaCascadeCalibration::biasForResonance (1), 4.6 * 5.222104e-05, 1.0e-12);
    EXPECT_EQ (OtaCascadeCalibration::biasForResonance (7), OtaCascadeCalibration::biasForResonance (1));
    EXPECT_EQ (OtaCascadeCalibration::biasForResonance (-1), 0.0);
    // Loop gain follows the knob in proportion: 4.6 at full resonance, hence 2.3 at half.
    EXPECT_NEAR (resonanceLoopGain (classic, OtaCascadeCalibration::biasForResonance (0.5)), 2.3, 1.0e-9);
}

// Classic parts at 48 kHz with a 1 kHz cutoff. Returned by value, so each test has its own state.
OtaCascadeModel classicAt1k (double resonance = 0.0)
{
    OtaCascadeModel m;
    m.prepare (48000.0, characterComponents (0));
    m.cutoffBiasAmps = OtaCascadeCalibration::biasForCutoff (1000);
    m.resonanceBiasAmps = OtaCascadeCalibration::biasForResonance (resonance);
    return m;
}

TEST (FilterModel, DcSettlesJustBelowUnityAndNoBiasPassesNothing)
{
    auto m = classicAt1k();
    double y = 0.0;
    for (int n = 0; n < 48000; ++n)
        y = m.processSample (1.0);
    EXPECT_NEAR (y, 0.997, 0.0015);
    EXPECT_EQ (m.unconvergedSamples, 0);

    // No bias current is set here, so the stages pass nothing and the output must be exactly zero.
    OtaCascadeModel idle;
    idle.prepare (48000.0, characterComponents (0));
    for (int n = 0; n < 100; ++n)
        EXPECT_EQ (idle.processSample (3.0), 0.0);
    idle.plainLowpass = false;
    idle.mix = { 1, -2, 1, 0, 0 }; // HP 12: only the input tap carries signal
    EXPECT_NE (idle.processSample (3.0), 0.0);
}

TEST (FilterModel, PlainLowpassAndTheLp24MixGiveTheSameOutput)
{
    auto plain = classicAt1k (0.3);
    auto mixed = plain;
    mixed.plainLowpass = false;
    plain.mix = { 5, 5, 5, 5, 5 }; // ignored while the flag is set
    for (int n = 0; n < 2000; ++n)
    {
        const double x = 2.0 * std::sin (n * 0.05);
        const double a = plain.processSample (x), b = mixed.processSample (x);
        // A tolerance of 0.0 demands the fourth stage's voltage itself.
        ASSERT_NEAR (a, plain.voltages[3], 0.0);
        ASSERT_NEAR (a, b, 1.0e-12);
    }
}

TEST (FilterModel, AtTheCutoffFourStagesPassAQuarter)
{
    auto m = classicAt1k();
    double peak = 0.0;
    for (int n = 0; n < 48000; ++n)
    {
        const double y = m.processSample (0.01 * std::sin (2.0 * std::numbers::pi * 1000.0 * n / 48000.0));
        // The first half second is skipped so that the start-up transient does not count towards
        // the peak.
        if (n > 24000)
            peak = std::max (peak, std::abs (y));
    }
    EXPECT_NEAR (peak / 0.01, 0.25, 0.01);
}

// Excites the filter with ten samples and compares the energy from 0.05 to 0.15 s with that of the
// last 0.1 s of two seconds. Both windows hold 4800 samples, so a ratio above 1 means the ringing
// has grown.
double tailEnergy (double resonance)
{
    auto m = classicAt1k (resonance);
    double early = 0.0, late = 0.0;
    for (int n = 0; n < 96000; ++n)
    {
        const double y = m.processSample (n < 10 ? 0.01 : 0.0);
        if (n >= 2400 && n < 7200)
            early += y * y;
        if (n >= 91200)
            late += y * y;
    }
    return late / early;
}

TEST (FilterModel, ResonanceRingsOutBelowTheThresholdAndOscillatesAbove)
{
    // Four equal stages oscillate at a loop gain of 4, which is a resonance of 4 / 4.6 = 0.87. The
    // two values sit on either side, with gains of about 3.96 and 4.05.
    EXPECT_LT (tailEnergy (0.86), 1.0e-3);
    EXPECT_GT (tailEnergy (0.88), 1.0);
}
} // namespace
