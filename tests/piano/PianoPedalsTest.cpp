/*
 * Checks when dampers fall, how far the pedals let them fall, and what that does to the sound.
 * Engagement runs from 0, lifted, to 1, fully on the strings. Time passes only when the engine
 * renders, so the helpers advance it in sections of one millisecond, and anything checked right
 * after a call without rendering must have taken effect at once. Engagement is read by note, but
 * its target by key index, which is the note minus 21.
 */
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
    // The check comes before the rendering, so a damper that is already falling gives 0. After one
    // second without a fall the result is -1, which matches no expected wait. The engine has moved
    // on by the time returned.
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
    // Rounded, not truncated, so that a product just below a whole number does not lose a
    // millisecond.
    for (int i = 0; i < (int)std::lround (seconds * 1000.0); ++i)
        engine.renderSection (48);
}
} // namespace

TEST (Dampers, ReleaseWaitsAfterShortNotesAndFastRepetitions)
{
    // After a long pause, a note held for 0.05 s waits another 0.05 s, so the damper falls 0.1 s
    // after the strike. When the key was up for only 0.1 s, it falls 0.3 s after the strike: 0.2
    // held and 0.1 waited. Notes held longer than that are damped at once.
    const struct
    {
        double upBefore; // how long the key was up before the strike
        double held;
        double wait;
    } cases[] { { 1.0, 0.05, 0.05 }, { 1.0, 0.175, 0.0 }, { 1.0, 0.5, 0.0 }, { 0.1, 0.2, 0.1 }, { 0.1, 0.4, 0.0 } };
    for (const auto& c : cases)
    {
        auto engine = preparedEngine (rate);
        // The first strike and release only set the moment from which the key counts as up.
        engine->noteOn (60, 0.7f);
        hold (*engine, 0.2);
        engine->noteOff (60, 0.5f);
        hold (*engine, c.upBefore);
        engine->noteOn (60, 0.7f);
        hold (*engine, c.held);
        engine->noteOff (60, 0.5f);
        // Time is measured in steps of 1 ms, so the tolerance is a step and a half.
        EXPECT_NEAR (secondsUntilDamperFalls (*engine, 60), c.wait, 0.0015) << c.upBefore << " " << c.held;
    }
}

TEST (Dampers, SustainPedalTargetsAndHalfPedalling)
{
    auto engine = preparedEngine (rate);
    // Up to 0.15 the pedal does nothing and from 0.62 the dampers are clear. Half way between, at
    // 0.385, the engagement is 0.125 and not 0.5: it drops quickly at first and then flattens out.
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
        // Long enough that the release does not wait. The two sections after it are 512 samples,
        // about 10.7 ms.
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
    // The pedal catches 60 and 64, which are down at this moment. Note 67 is struck later and is
    // damped as usual while the pedal is still held.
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
    // Nothing is rendered in between, so the engagement has to jump to 1 instead of moving there.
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
        // Read without rendering: the dampers are down at once, although the sustain pedal had
        // lifted them.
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
        // Skips the first half second of the tail, so the falling damper and the early decay do
        // not count.
        return peakOf (tail, 24000);
    };
    const float damped = tailPeak (0.0f);
    const float ringing = tailPeak (1.0f);
    // A factor of 0.01 means at least 40 dB between the damped and the ringing note.
    EXPECT_LT (damped, 0.01f * ringing);
}

TEST (Dampers, ALandingDamperThumpsItsPortAtOnceForSixMilliseconds)
{
    const struct
    {
        int note;
        float pedal;
        bool thump;
    } cases[] {
        { 50, 0.0f, true }, { 88, 0.0f, true }, { 50, 1.0f, false }, { 89, 0.0f, false }
    }; // note 89 has no damper
    for (const auto& c : cases)
    {
        auto engine = preparedEngine (rate);
        engine->setSustainPedal (c.pedal);
        engine->noteOn (c.note, 0.8f);
        hold (*engine, 0.3); // long enough for the release to take effect at once
        engine->noteOff (c.note, 1.0f);

        // Nothing has been rendered since the release, so the whole pulse is still waiting in the
        // ring and can be read by its distance from the next sample.
        const auto& pulses = engine->getPulses();
        const auto port = (std::size_t)engine->getBoard().keyPorts[(std::size_t) (c.note - 21)].lowerPort;
        // 0.006 * 48000 = 288 samples. The loop covers twice that, to show that the pulse also
        // ends on time.
        const auto width = (std::size_t) (0.006 * rate);
        double sum = 0.0;
        for (std::size_t s = 0; s < 2 * width; ++s)
        {
            const float x = pulses.pending (PulseRings::Target::port, port, s);
            if (!c.thump || s >= width)
                ASSERT_EQ (x, 0.0f) << c.note << " sample " << s;
            else
                ASSERT_GT (x, 0.0f) << c.note << " sample " << s;
            sum += x;
        }
        if (c.thump)
        {
            EXPECT_GT (sum, 0.0) << c.note;
            // A raised cosine: symmetric, largest in the middle.
            EXPECT_NEAR (pulses.pending (PulseRings::Target::port, port, 0),
                         pulses.pending (PulseRings::Target::port, port, width - 1), 1e-9f);
            // The mean of a raised cosine is half its peak, so the middle sample must be twice the
            // sum divided by the 288 samples.
            EXPECT_NEAR (pulses.pending (PulseRings::Target::port, port, width / 2), 2.0 * sum / (double)width,
                         1e-3 * sum / (double)width);
        }
    }
}
