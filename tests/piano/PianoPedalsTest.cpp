#include "PianoTestSupport.h"

#include <gtest/gtest.h>

using namespace nq::piano;
using nq::piano::test::peakOf;
using nq::piano::test::preparedEngine;
using nq::piano::test::renderMono;

namespace
{
constexpr double rate = 48000.0;

/** Renders sections of 48 samples (1 ms) until the key's damper starts to fall; returns the time in seconds. */
double secondsUntilDamperFalls (PianoEngine& engine, int note)
{
    for (int ms = 0; ms < 1000; ++ms)
    {
        if (engine.getDamperEngagement (note) > 0.0)
            return ms / 1000.0;
        engine.renderSection (48);
    }
    return -1.0;
}

void hold (PianoEngine& engine, double seconds)
{
    for (int i = 0; i < (int)std::lround (seconds * 1000.0); ++i)
        engine.renderSection (48);
}
} // namespace

TEST (Dampers, ReleaseWaitsAfterShortNotesAndFastRepetitions)
{
    const struct
    {
        double upBefore; // how long the key was up before the strike
        double held;
        double wait;
    } cases[] { { 1.0, 0.05, 0.05 }, { 1.0, 0.175, 0.0 }, { 1.0, 0.5, 0.0 }, { 0.1, 0.2, 0.1 }, { 0.1, 0.4, 0.0 } };
    for (const auto& c : cases)
    {
        auto engine = preparedEngine (rate);
        engine->noteOn (60, 0.7f);
        hold (*engine, 0.2);
        engine->noteOff (60, 0.5f);
        hold (*engine, c.upBefore);
        engine->noteOn (60, 0.7f);
        hold (*engine, c.held);
        engine->noteOff (60, 0.5f);
        EXPECT_NEAR (secondsUntilDamperFalls (*engine, 60), c.wait, 0.0015) << c.upBefore << " " << c.held;
    }
}

TEST (Dampers, SustainPedalTargetsAndHalfPedalling)
{
    auto engine = preparedEngine (rate);
    const struct
    {
        float pedal;
        double target;
    } cases[] { { 0.0f, 1.0 }, { 0.15f, 1.0 }, { 0.385f, 0.125 }, { 0.62f, 0.0 }, { 1.0f, 0.0 } };
    for (const auto& c : cases)
    {
        engine->setSustainPedal (c.pedal);
        EXPECT_NEAR (engine->damperEngagementFor (39), c.target, 1e-6) << c.pedal;
    }
    engine->noteOn (60, 0.5f);
    EXPECT_EQ (engine->damperEngagementFor (39), 0.0); // a key that is down is never damped
}

TEST (Dampers, FastReleaseLandsWithinTwoSectionsAndStopsAtThePedalTarget)
{
    for (float pedal : { 0.0f, 0.385f })
    {
        auto engine = preparedEngine (rate);
        engine->setSustainPedal (pedal);
        engine->noteOn (60, 0.7f);
        hold (*engine, 0.5);
        engine->noteOff (60, 1.0f);
        engine->renderSection (256);
        engine->renderSection (256);
        EXPECT_NEAR (engine->getDamperEngagement (60), pedal == 0.0f ? 1.0 : 0.125, 1e-6) << pedal;
    }
}

TEST (Dampers, SostenutoHoldsTheKeysDownWhenPressed)
{
    auto engine = preparedEngine (rate);
    engine->noteOn (60, 0.7f);
    engine->noteOn (64, 0.7f);
    engine->setSostenutoPedal (true);
    engine->noteOn (67, 0.7f);
    hold (*engine, 0.5);
    for (int n : { 60, 64, 67 })
        engine->noteOff (n, 0.5f);
    hold (*engine, 0.5);
    EXPECT_EQ (engine->getDamperEngagement (60), 0.0);
    EXPECT_EQ (engine->getDamperEngagement (64), 0.0);
    EXPECT_EQ (engine->getDamperEngagement (67), 1.0);

    engine->setSostenutoPedal (false); // the held dampers fall at once
    EXPECT_EQ (engine->getDamperEngagement (60), 1.0);
    EXPECT_EQ (engine->getDamperEngagement (64), 1.0);
}

TEST (Dampers, AllNotesOffDropsEveryDamperAndThePedal)
{
    auto engine = preparedEngine (rate);
    engine->setSustainPedal (1.0f);
    for (int n : { 40, 60, 95 })
        engine->noteOn (n, 0.7f);
    hold (*engine, 0.2);
    engine->allNotesOff();
    EXPECT_EQ (engine->getSustain(), 0.0f);
    for (int n : { 40, 60, 95 })
    {
        EXPECT_EQ (engine->getDamperEngagement (n), 1.0) << n;
        EXPECT_FALSE (engine->getKeyState (n).down);
        EXPECT_EQ (engine->getActivity()->keyVelocity[n - 21], 0.0f);
    }
}

TEST (Dampers, TheDamperShortensTheNoteAndThePedalKeepsItRinging)
{
    const auto tailPeak = [] (float pedal)
    {
        auto engine = preparedEngine (rate);
        engine->setSustainPedal (pedal);
        engine->noteOn (50, 0.8f);
        hold (*engine, 0.3);
        engine->noteOff (50, 0.5f);
        const auto tail = renderMono (*engine, 48000);
        return peakOf (tail, 24000);
    };
    const float damped = tailPeak (0.0f);
    const float ringing = tailPeak (1.0f);
    EXPECT_LT (damped, 0.01f * ringing);
}
