/*
 * Feeds key reports into step input through the engine's own key dispatcher and reads the result
 * back as the notes of one clip. Each test begins with two tracks and an empty clip on the first;
 * starting step input puts the cursor into that clip, play() sends the keys and notes() fetches
 * what was entered. Changes are counted from SetUp() onwards, so the expected counts are running
 * totals within a test.
 */
#include "ServicesFixture.h"

#include "nq/services/midi/MidiClipService.h"
#include "nq/services/midi/StepInputService.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/devices/MidiKeyChangeDispatcher.h"

using nq::services::StepInputService;

class StepInputTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        clips = std::make_unique<nq::services::MidiClipService> (*projectService);
        steps = std::make_unique<StepInputService> (*projectService, *clips);
        steps->onChange = [this] { ++changes; };
        track = &addTrack ("Keys");
        other = &addTrack ("Other");
        // Two seconds are four beats at 120 BPM, and the cursor tests rely on that end: a start at
        // beat 9.0 lands on 4.0.
        clipId = *clips->createEmptyClip (*track, 0.0, 2.0); // 4 beats
    }
    void TearDown() override
    {
        // The step service works on the clip service, so it goes first; both go before the base
        // class tears down.
        steps.reset();
        clips.reset();
        ServicesTest::TearDown();
    }

    /** Keys as the engine reports them for a track. */
    void play (nq::te::AudioTrack* target, juce::Array<int> on, juce::Array<int> velocities, juce::Array<int> off)
    {
        dispatcher->keysChanged (target, on, velocities, off);
    }

    // Sorted by start and then by pitch, so a chord compares the same whatever order the clip
    // keeps its notes in.
    std::vector<std::tuple<int, double, double, int>> notes()
    {
        std::vector<std::tuple<int, double, double, int>> result;
        const auto info = clips->getClip (clipId);
        for (auto& n : info->notes)
            result.emplace_back (n.pitch, n.startBeats, n.lengthBeats, n.velocity);
        std::sort (result.begin(), result.end(),
                   [] (auto& a, auto& b) {
                       return std::get<1> (a) != std::get<1> (b) ? std::get<1> (a) < std::get<1> (b)
                                                                 : std::get<0> (a) < std::get<0> (b);
                   });
        return result;
    }

    // All holders of this pointer type share one instance in the process, which is how a report
    // sent from here gets to the service.
    juce::SharedResourcePointer<nq::te::MidiKeyChangeDispatcher> dispatcher;
    std::unique_ptr<nq::services::MidiClipService> clips;
    std::unique_ptr<StepInputService> steps;
    nq::te::AudioTrack* track = nullptr;
    nq::te::AudioTrack* other = nullptr;
    juce::String clipId;
    int changes = 0;
};

TEST_F (StepInputTest, StartKeepsTheCursorInsideTheClip)
{
    struct Case
    {
        double position, step, expectedPosition, expectedStep;
    };
    // A start before the clip moves to 0.0, one beyond it to the clip's end at 4.0, and a step of
    // zero is raised to 1/48 beat, the length of a 1/128 triplet.
    for (auto c : { Case { -2.0, 0.5, 0.0, 0.5 }, Case { 9.0, 0.25, 4.0, 0.25 }, Case { 1.0, 0.0, 1.0, 1.0 / 48.0 } })
    {
        ASSERT_TRUE (steps->start (clipId, c.position, c.step));
        EXPECT_EQ (steps->getPositionBeats(), c.expectedPosition);
        EXPECT_EQ (steps->getStepBeats(), c.expectedStep);
    }
    EXPECT_EQ (changes, 3);

    auto missing = steps->start ("99", 0.0, 0.25);
    EXPECT_EQ (nq::test::messageOf (missing), "MIDI clip not found.");
    EXPECT_EQ (steps->getClipId(), clipId) << "a failed start keeps the state";

    steps->setStepBeats (0.5);
    EXPECT_EQ (changes, 3) << "setting the step alone tells nobody";
    steps->setPositionBeats (1.0);
    // Ten half-beat steps back from 1.0 would give -4.0; the cursor stops at 0.0. Placing and
    // advancing it notify once each, which takes the count from 3 to 5.
    steps->advance (-10);
    EXPECT_EQ (steps->getPositionBeats(), 0.0);
    EXPECT_EQ (changes, 5);

    steps->stop();
    EXPECT_FALSE (steps->isActive());
}

TEST_F (StepInputTest, KeysOnTheClipsTrackBecomeStepsAndChords)
{
    ASSERT_TRUE (steps->start (clipId, 1.0, 0.25));
    // The cursor moves on as soon as the first key is down: 60 is written at 1.0 and the cursor
    // already shows 1.25, so the next chord key has to be written one step behind it.
    play (track, { 60 }, { 90 }, {});
    EXPECT_EQ (steps->getPositionBeats(), 1.25);
    play (track, { 64 }, {}, {}); // while C is held: same chord, default velocity
    EXPECT_EQ (steps->getPositionBeats(), 1.25);
    // Only with both keys up is the chord over; 67 then opens a new step at 1.25.
    play (track, {}, {}, { 60, 64 });
    play (track, { 67 }, { 80 }, {});
    EXPECT_EQ (steps->getPositionBeats(), 1.5);
    play (track, {}, {}, { 67 });

    play (other, { 40 }, { 100 }, {});
    EXPECT_EQ (steps->getPositionBeats(), 1.5) << "another track's keys are not ours";
    play (nullptr, { 41 }, { 100 }, {});

    play (track, { 72 }, { 70 }, { 72 }); // pressed and released within one report
    EXPECT_EQ (steps->getPositionBeats(), 1.75);
    // Were 72 still taken as held, 74 would join its chord at 1.5 and the cursor would stay at
    // 1.75.
    play (track, { 74 }, { 70 }, {});
    EXPECT_EQ (steps->getPositionBeats(), 2.0) << "no key was left held";

    EXPECT_EQ (notes(), (std::vector<std::tuple<int, double, double, int>> { { 60, 1.0, 0.25, 90 },
                                                                             { 64, 1.0, 0.25, 100 },
                                                                             { 67, 1.25, 0.25, 80 },
                                                                             { 72, 1.5, 0.25, 70 },
                                                                             { 74, 1.75, 0.25, 70 } }));
    EXPECT_EQ (undoNames()[undoNames().size() - 1], "Step input");

    steps->stop();
    play (track, { 50 }, { 100 }, {});
    EXPECT_EQ (notes().size(), 5u) << "nothing is entered while off";
}
