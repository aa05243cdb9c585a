#include "PianoTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace nq::piano;
using nq::piano::test::allFinite;
using nq::piano::test::peakOf;
using nq::piano::test::preparedEngine;
using nq::piano::test::renderMono;

namespace
{
struct Counter
{
    std::vector<PianoAction::Part> parts;

    void attach (PianoEngine& engine)
    {
        engine.getAction().setContactObserver ([] (void* self, PianoAction::Part part, const ActionResonator::Contact&)
                                               { static_cast<Counter*> (self)->parts.push_back (part); },
                                               this);
    }
};

/** Renders the board pair summed to mono. */
std::vector<float> renderBoard (PianoEngine& engine, std::size_t samples)
{
    std::vector<float> out;
    while (out.size() < samples)
    {
        const auto s = engine.renderSection (std::min (PianoEngine::maxSection, samples - out.size()));
        for (std::size_t i = 0; i < s.boardLeft.size(); ++i)
            out.push_back (s.boardLeft[i] + s.boardRight[i]);
    }
    return out;
}
} // namespace

TEST (PianoActionNoise, StrikesReleasesAndPedalsReachTheAction)
{
    auto engine = preparedEngine();
    Counter counter;
    counter.attach (*engine);

    engine->noteOn (60, 0.7f);
    EXPECT_EQ (counter.parts.size(), 7u);
    EXPECT_TRUE (engine->getAction().isActive());
    renderMono (*engine, 48000); // held long enough to release at once

    // A damper landing on the sounding string adds its knock.
    engine->noteOff (60, 0.5f);
    EXPECT_EQ (counter.parts.size(), 7u + 14u);

    // Under the pedal the damper stays up: no damper knock; the pedal itself moves the mechanism.
    engine->setSustainPedal (1.0f);
    EXPECT_EQ (counter.parts.size(), 21u + 7u);
    engine->noteOn (62, 0.7f);
    renderMono (*engine, 48000);
    engine->noteOff (62, 0.5f);
    EXPECT_EQ (counter.parts.size(), 28u + 7u + 13u);

    // Small pedal movements between the two thresholds stay quiet.
    engine->setSustainPedal (0.4f);
    engine->setSustainPedal (0.49f);
    EXPECT_EQ (counter.parts.size(), 48u);
    engine->setSustainPedal (0.2f);
    EXPECT_EQ (counter.parts.size(), 48u + 6u);
}

TEST (PianoActionNoise, ActionNoiseZeroMakesNoContacts)
{
    auto engine = preparedEngine();
    engine->setActionNoise (0.0f);
    Counter counter;
    counter.attach (*engine);
    engine->noteOn (60, 1.0f);
    engine->setSustainPedal (1.0f);
    renderMono (*engine, 4800);
    engine->setSustainPedal (0.0f);
    engine->noteOff (60, 1.0f);
    EXPECT_TRUE (counter.parts.empty());
    EXPECT_FALSE (engine->getAction().isActive());
}

TEST (PianoActionNoise, APedalAloneIsHeardOnTheBoardAndFadesOut)
{
    for (const auto model : { ModelKind::SmallGrand, ModelKind::Upright, ModelKind::ConcertGrand })
    {
        auto quiet = preparedEngine (48000.0, model);
        quiet->setActionNoise (0.0f);
        quiet->setSustainPedal (1.0f);
        EXPECT_EQ (peakOf (renderBoard (*quiet, 9600)), 0.0f);

        auto engine = preparedEngine (48000.0, model);
        engine->setSustainPedal (1.0f);
        const auto pressed = renderBoard (*engine, 9600);
        EXPECT_TRUE (allFinite (pressed));
        EXPECT_GT (peakOf (pressed), 1e-6f);

        // The mechanism settles within its tails and the board fades with it.
        const auto later = renderBoard (*engine, 3 * 48000);
        EXPECT_TRUE (allFinite (later));
        EXPECT_FALSE (engine->getAction().isActive());
        std::vector<float> end (later.end() - 4800, later.end());
        EXPECT_LT (peakOf (end), 0.01f * peakOf (pressed));
    }
}

TEST (PianoActionNoise, TheActionAddsToTheZonesAfterAStrike)
{
    // Two engines given the same calls differ only by the action's level; the key's own sound is the same.
    auto with = preparedEngine(), without = preparedEngine();
    with->setActionNoise (1.0f);
    without->setActionNoise (1.0f);
    with->noteOn (40, 0.8f);
    without->noteOn (40, 0.8f);
    without->getAction().reset(); // the same strike with its mechanism silenced
    const auto a = renderMono (*with, 4800), b = renderMono (*without, 4800);
    ASSERT_TRUE (allFinite (a));
    float difference = 0.0f;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference = std::max (difference, std::abs (a[i] - b[i]));
    EXPECT_GT (difference, 1e-7f);
}
