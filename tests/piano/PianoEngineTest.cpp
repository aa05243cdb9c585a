/*
 * Checks the engine without a processor around it: which notes it accepts, how velocity, stereo
 * image and register levels are mapped, and how sound is put together from sections. Each test
 * starts from a freshly prepared engine, sends it notes and settings, and then reads its state or
 * the samples it renders. Calls take MIDI notes 21 to 108 in some places and key indices 0 to 87
 * in others; the index is the note minus 21. Several comparisons are exact to the bit, so they
 * also guard the order of the floating point operations.
 */
#include "PianoTestSupport.h"

#include <gtest/gtest.h>

using namespace nq::piano;
using nq::piano::test::allFinite;
using nq::piano::test::peakOf;
using nq::piano::test::preparedEngine;
using nq::piano::test::renderMono;

TEST (PianoEngine, NotesOutsideTheKeyboardChangeNothing)
{
    auto engine = preparedEngine();
    // 20 and 109 lie just outside the 88 keys and must neither sound nor be clamped to the nearest
    // key. The strike counts of 1 further down confirm this for both end keys.
    engine->noteOn (20, 1.0f);
    engine->noteOn (109, 1.0f);
    EXPECT_EQ (engine->countSoundingKeys(), 0);
    EXPECT_EQ (peakOf (renderMono (*engine, 2048)), 0.0f);
    engine->noteOn (21, 0.5f);
    engine->noteOn (108, 0.5f);
    EXPECT_TRUE (engine->getKey (21).isSounding());
    EXPECT_TRUE (engine->getKey (108).isSounding());
    EXPECT_EQ (engine->getActivity()->strikeCount[0].load(), 1);
    EXPECT_EQ (engine->getActivity()->strikeCount[87].load(), 1);
}

TEST (PianoEngine, DynamicsSpreadLoudnessAroundTheMiddleVelocity)
{
    // At dynamics 1 the velocity passes unchanged between its limits: 1.5 is cut to 1 and 0 is
    // raised to 0.02. Higher dynamics push soft and loud apart, so at 4 a velocity of 0.3 drops to
    // the lower limit and 0.7 reaches the upper one.
    const struct
    {
        float dynamics, velocity, shaped;
    } cases[] { { 1.0f, 0.3f, 0.3f },  { 1.0f, 1.5f, 1.0f }, { 1.0f, 0.0f, 0.02f },
                { 4.0f, 0.3f, 0.02f }, { 4.0f, 0.7f, 1.0f }, { 9.0f, 0.7f, 1.0f } };
    for (const auto& c : cases)
    {
        auto engine = preparedEngine();
        engine->setDynamics (c.dynamics);
        engine->noteOn (60, c.velocity);
        // Index 39 is note 60.
        EXPECT_NEAR (engine->getActivity()->keyVelocity[39], c.shaped, 1e-6f) << c.dynamics << " " << c.velocity;
    }
}

TEST (PianoEngine, TwoEnginesGivenTheSameCallsAgree)
{
    auto a = preparedEngine();
    auto b = preparedEngine();
    for (auto* e : { a.get(), b.get() })
    {
        e->noteOn (48, 0.6f);
        e->noteOn (64, 0.9f);
        e->setSustainPedal (0.8f);
        e->noteOff (48, 0.5f);
    }
    const auto x = renderMono (*a, 9000);
    const auto y = renderMono (*b, 9000);
    // Two silent outputs would be equal too, so there has to be sound before the comparison means
    // anything.
    ASSERT_GT (peakOf (x), 0.0f);
    EXPECT_EQ (x, y);
}

TEST (PianoEngine, AModelChangeSilencesEveryString)
{
    auto engine = preparedEngine();
    // Strikes 14 keys, from 30 to 95 in steps of 5.
    for (int n = 30; n < 100; n += 5)
        engine->noteOn (n, 0.8f);
    renderMono (*engine, 4096);
    ASSERT_GT (engine->countSoundingKeys(), 10);
    engine->setModel (ModelKind::ConcertGrand);
    EXPECT_EQ (engine->countSoundingKeys(), 0);
    EXPECT_TRUE (engine->getKeyState (30).down); // key bookkeeping stays
    EXPECT_EQ (engine->getKey (54).getNote().strings, 3);
}

TEST (PianoEngine, PanningFollowsWidthAndMicrophonePosition)
{
    auto engine = preparedEngine();
    // At width 0 each key goes equally to both sides, wherever it lies on the keyboard.
    engine->setStereoImage (0.0f, 0.5f);
    for (int key : { 0, 40, 87 })
        EXPECT_NEAR (engine->getPanLeft (key), engine->getPanRight (key), 1e-6f) << key;

    engine->setStereoImage (1.0f, 0.5f);
    // At full width the lowest key is only on the left and the highest only on the right.
    EXPECT_NEAR (engine->getPanRight (0), 0.0f, 1e-6f);
    EXPECT_NEAR (engine->getPanLeft (87), 0.0f, 1e-6f);
    // Distance attenuation: 1 under the microphone, 1 / 2.5 at distance 1.
    engine->setStereoImage (1.0f, 0.0f);
    // The root of the summed squares takes the panning out and leaves the level. With the
    // microphone at position 0, key 0 is right under it and key 87 is at distance 1, where 1 / 2.5
    // gives 0.4.
    EXPECT_NEAR (std::hypot (engine->getPanLeft (0), engine->getPanRight (0)), 1.0f, 1e-6f);
    EXPECT_NEAR (std::hypot (engine->getPanLeft (87), engine->getPanRight (87)), 1.0f / 2.5f, 1e-6f);
}

TEST (PianoEngine, RegisterLevelsActOnTheirRegisters)
{
    auto engine = preparedEngine();
    // The first value is the bass level in dB, the second the treble level. The bass level holds
    // in full up to note 36 and fades out by 48; note 42 is half way and gets 3 of the 6 dB.
    engine->setRegisterLevels (6.0f, 0.0f);
    const struct
    {
        int note;
        float db;
    } cases[] { { 21, 6.0f }, { 36, 6.0f }, { 42, 3.0f }, { 48, 0.0f }, { 90, 0.0f } };
    for (const auto& c : cases)
        EXPECT_NEAR (20.0f * std::log10 (engine->getRegisterGain (c.note - 21)), c.db, 1e-4f) << c.note;

    // Changes the treble only: it starts above note 66 and is in full effect at 84, while the
    // lowest note keeps its 6 dB.
    engine->setTrebleLevel (-6.0f);
    EXPECT_NEAR (20.0f * std::log10 (engine->getRegisterGain (66 - 21)), 0.0f, 1e-4f);
    EXPECT_NEAR (20.0f * std::log10 (engine->getRegisterGain (84 - 21)), -6.0f, 1e-4f);
    EXPECT_NEAR (20.0f * std::log10 (engine->getRegisterGain (21 - 21)), 6.0f, 1e-4f);
}

TEST (PianoEngine, RenderRunsInSectionsAndPublishesEveryTwentyMilliseconds)
{
    auto engine = preparedEngine();
    engine->noteOn (60, 0.8f);
    std::vector<float> left (1000), right (1000);
    engine->render (left, right);
    EXPECT_GT (peakOf (left), 0.0f);

    // The same as sections of 256, 256, 256 and 232 samples mixed by hand: board plus the summed zones.
    auto bySections = preparedEngine();
    bySections->noteOn (60, 0.8f);
    std::vector<float> expectedLeft, expectedRight;
    const float z = bySections->zoneDirectGain();
    // 3 * 256 + 232 = 1000, so the last section is a short one.
    for (const std::size_t n : { 256u, 256u, 256u, 232u })
    {
        const auto s = bySections->renderSection (n);
        for (std::size_t i = 0; i < n; ++i)
        {
            // The zones are summed first and scaled afterwards. The comparison below is exact, so
            // another order of additions could fail it by rounding alone.
            const float zones = s.zones[0][i] + s.zones[1][i] + s.zones[2][i] + s.zones[3][i];
            expectedLeft.push_back (s.boardLeft[i] + z * zones);
            expectedRight.push_back (s.boardRight[i] + z * zones);
        }
    }
    EXPECT_EQ (left, expectedLeft);
    EXPECT_EQ (right, expectedRight);
    EXPECT_NE (left, right); // the board radiates differently into the two microphones

    // At 48 kHz with 256-sample sections, the activity is published after every fourth section.
    auto fresh = preparedEngine();
    fresh->noteOn (60, 0.8f);
    // 20 ms are 960 samples. Three sections make 768, which is too few; the fourth brings the
    // count to 1024.
    for (int section = 1; section <= 8; ++section)
    {
        fresh->renderSection (256);
        const bool published = fresh->getActivity()->keyLevel[39] > 0.0f;
        EXPECT_EQ (published, section >= 4) << section;
    }
}

TEST (PianoEngine, EveryKeyOfEveryModelRendersFiniteAndFallsSilentAfterRelease)
{
    for (int m = 0; m < 3; ++m)
        for (bool pedal : { false, true })
        {
            auto engine = preparedEngine (48000.0, static_cast<ModelKind> (m));
            engine->setUnaCorda (pedal);
            // The sostenuto pedal goes down before the first strike. It catches only keys that are
            // already down, so here it holds none of them.
            engine->setSostenutoPedal (pedal);
            // 37 and 88 have no common factor, so the 88 notes get 88 different velocities from
            // 0.02 to 1, scattered over the keyboard. Note 21 gives 777 % 88 = 73 and a velocity
            // of about 0.84.
            for (int n = 21; n <= 108; ++n)
                engine->noteOn (n, 0.02f + 0.98f * (float)((n * 37) % 88) / 87.0f);
            const auto held = renderMono (*engine, 24000);
            ASSERT_TRUE (allFinite (held)) << m;
            ASSERT_GT (peakOf (held), 0.0f);
            for (int n = 21; n <= 108; ++n)
                engine->noteOff (n, 0.5f);
            engine->setSostenutoPedal (false);
            // Damped keys die within seconds; the undamped treble within its own decay.
            const auto tail = renderMono (*engine, 48000 * 20);
            ASSERT_TRUE (allFinite (tail)) << m;
            // Looks at the last 0.1 s of the 20 s. The limit is relative, 60 dB below the held
            // chord, so it suits loud and quiet models alike.
            EXPECT_LT (peakOf (tail, tail.size() - 4800), 1e-3f * peakOf (held)) << m << " " << pedal;
        }
}
