/*
 * Checks the tempo, time signature and key sequences of an edit: conversions between seconds,
 * beats and bars, edits to the points, and the reading of damaged or absent ones. Small setup
 * functions shape the map of a new edit, which starts at 120 bpm in 4/4, and the table tests run
 * them on a new edit for each row. A beat is a quarter note throughout, also in 6/8, while the
 * beat number in a bars-and-beats text counts the signature's own note value. Two tests change the
 * state tree directly to get past the setters.
 */
#include "ModelTestSupport.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/EngineBehaviour.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/model/PitchSequence.h"
#include "nq/te/model/TempoSequence.h"
#include "nq/te/model/TrackUtilities.h"

#include <cmath>
#include <functional>

namespace nq::te
{
namespace
{
using TempoSequenceTest = test::ModelTest;

using MapSetup = std::function<void (TempoSequence&)>;

// Changes nothing, so the row tests the map that a new edit comes with.
const MapSetup constant120 = [] (TempoSequence&) {};
const MapSetup rampFrom60To120 = [] (TempoSequence& t)
{
    t.getTempo (0)->setBpm (60.0);
    t.getTempo (0)->setCurve (0.0f); // glide to the next point
    t.insertTempo (4.0, 120.0, 1.0f);
};
// The first point keeps its own curve, which holds 120 bpm: beat 4 falls at 2 s, and each later
// beat lasts one second.
const MapSetup holdThenDrop = [] (TempoSequence& t) { t.insertTempo (4.0, 60.0, 1.0f); };
const MapSetup sixEightFromBar3 = [] (TempoSequence& t)
{
    // Beat 8 is the start of bar 3, after two bars of 4/4.
    auto* sig = t.insertTimeSig (8.0);
    sig->setNumerator (6);
    sig->setDenominator (8);
};
const MapSetup sixEight = [] (TempoSequence& t)
{
    t.getTimeSig (0)->setNumerator (6);
    t.getTimeSig (0)->setDenominator (8);
};
// Beat 6 lies in the middle of bar 2, which runs from beat 4 to 8. The change cuts that bar short
// and begins bar 3 there.
const MapSetup threeFourMidBar2 = [] (TempoSequence& t) { t.insertTimeSig (6.0)->setNumerator (3); };
} // namespace

TEST_F (TempoSequenceTest, ConversionsBetweenTimeBeatsAndBarsAndBeats)
{
    // The ramp is linear in beats, 60 + 15b bpm at beat b, so the time is the integral of 60 / (60
    // + 15b), or 4 * ln(1 + b / 4). Beat 2 gives 4 * ln 1.5 and beat 4 gives 4 * ln 2, about 2.77
    // s.
    const double ln2 = std::log (2.0), ln15 = std::log (1.5);
    struct Row
    {
        const char* map;
        MapSetup setup;
        double seconds;
        double beats; // quarter notes from the start
        const char* barsAndBeats;
    };
    // The last field counts 480ths of the signature's beat. Beat 7.8 in 4/4 is 3.8 beats into bar
    // 2, so beat 4 and 0.8 * 480 = 384. In 6/8, 0.6 quarters are 1.2 eighths, so beat 2 and 0.2 *
    // 480 = 96.
    const Row rows[] = {
        { "4/4 at 120", constant120, 0.0, 0.0, "001.01.000" },
        { "4/4 at 120", constant120, 0.5, 1.0, "001.02.000" },
        { "4/4 at 120", constant120, 2.25, 4.5, "002.01.240" },
        { "4/4 at 120", constant120, 3.9, 7.8, "002.04.384" },
        { "ramp 60 to 120 over 4 beats", rampFrom60To120, 4.0 * ln15, 2.0, "001.03.000" },
        { "ramp 60 to 120 over 4 beats", rampFrom60To120, 4.0 * ln2, 4.0, "002.01.000" },
        { "ramp 60 to 120 over 4 beats", rampFrom60To120, 4.0 * ln2 + 2.0, 8.0, "003.01.000" },
        { "120 held, 60 from beat 4", holdThenDrop, 2.0, 4.0, "002.01.000" },
        { "120 held, 60 from beat 4", holdThenDrop, 4.0, 6.0, "002.03.000" },
        { "120 held, 60 from beat 4", holdThenDrop, 1.0, 2.0, "001.03.000" },
        { "4/4, 6/8 from bar 3", sixEightFromBar3, 3.75, 7.5, "002.04.240" },
        { "4/4, 6/8 from bar 3", sixEightFromBar3, 4.0, 8.0, "003.01.000" },
        { "4/4, 6/8 from bar 3", sixEightFromBar3, 4.75, 9.5, "003.04.000" },
        { "4/4, 6/8 from bar 3", sixEightFromBar3, 5.5, 11.0, "004.01.000" },
        { "4/4, 6/8 from bar 3", sixEightFromBar3, 5.625, 11.25, "004.01.240" },
        { "6/8 at 120", sixEight, 0.25, 0.5, "001.02.000" },
        { "6/8 at 120", sixEight, 0.3, 0.6, "001.02.096" },
        { "6/8 at 120", sixEight, 1.5, 3.0, "002.01.000" },
        { "6/8 at 120", sixEight, 2.25, 4.5, "002.04.000" },
        { "4/4, 3/4 inserted in the middle of bar 2", threeFourMidBar2, 3.0, 6.0, "003.01.000" },
        { "4/4, 3/4 inserted in the middle of bar 2", threeFourMidBar2, 4.5, 9.0, "004.01.000" },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.map) + " at " + juce::String (row.seconds) + " s");
        // A new edit for each row keeps the points of one setup out of the next.
        auto fresh = createEmptyEdit (*engine, {});
        auto& tempo = fresh->getTempoSequence();
        row.setup (tempo);

        EXPECT_NEAR (tempo.toBeats (row.seconds), row.beats, 1e-9);
        EXPECT_NEAR (tempo.toTime (row.beats), row.seconds, 1e-9);
        auto bb = tempo.toBarsAndBeats (row.seconds);
        EXPECT_EQ (bb.toString(), row.barsAndBeats);
        // Goes back from bars and beats to seconds, which would show a fraction lost on the way.
        EXPECT_NEAR (tempo.toTime (bb), row.seconds, 1e-9);
    }
}

TEST_F (TempoSequenceTest, TheAudioThreadsCopyReadsAsTheMapDoesAndTellsPlugInsTheBar)
{
    struct Row
    {
        const char* map;
        MapSetup setup;
        double seconds;
        int numerator, denominator;
        double barStartBeat;
        juce::int64 bar;
    };
    // Bars count from 0 here, unlike in the text form. At 7.0 s the ramp has been over for 4.23 s,
    // about 8.45 beats at 120 bpm, so the position is beat 12.45 in the bar that starts at 12,
    // number 3.
    const Row rows[] = {
        { "4/4 at 120", constant120, 2.25, 4, 4, 4.0, 1 },
        { "ramp 60 to 120", rampFrom60To120, 2.0, 4, 4, 0.0, 0 },
        { "ramp 60 to 120, past it", rampFrom60To120, 7.0, 4, 4, 12.0, 3 },
        { "120 then 60", holdThenDrop, 5.0, 4, 4, 4.0, 1 },
        { "6/8 from bar 3", sixEightFromBar3, 5.0, 6, 8, 8.0, 2 },
        { "3/4 in bar 2", threeFourMidBar2, 4.0, 3, 4, 6.0, 2 },
    };
    for (auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.map) + " at " + juce::String (row.seconds));
        edit = createEmptyEdit (*engine, folder.getChildFile ("Song.tracktionedit"));
        auto& sequence = edit->getTempoSequence();
        row.setup (sequence);
        // Taken after the setup, so that it holds the row's points.
        auto map = sequence.getTempoMap();
        // The uneven step samples the glide as well as the held stretches on both sides of a
        // point.
        for (double t = 0.0; t < 12.0; t += 0.37)
        {
            EXPECT_NEAR (map.toBeats (t), sequence.toBeats (t), 1.0e-9);
            EXPECT_NEAR (map.getBpmAt (t), sequence.getBpmAt (t), 1.0e-9);
        }

        auto info = map.getPositionInfo (row.seconds, 48000.0, true);
        EXPECT_NEAR (*info.getPpqPosition(), sequence.toBeats (row.seconds), 1.0e-9);
        EXPECT_NEAR (*info.getBpm(), sequence.getBpmAt (row.seconds), 1.0e-9);
        EXPECT_EQ (info.getTimeSignature()->numerator, row.numerator);
        EXPECT_EQ (info.getTimeSignature()->denominator, row.denominator);
        EXPECT_NEAR (*info.getPpqPositionOfLastBarStart(), row.barStartBeat, 1.0e-9);
        EXPECT_EQ (*info.getBarCount(), row.bar);
        // The sample position follows from the rate passed in: 2.25 s at 48000 is 108000.
        EXPECT_EQ (*info.getTimeInSamples(), (juce::int64)std::llround (row.seconds * 48000.0));
        EXPECT_TRUE (info.getIsPlaying());
    }
}

TEST_F (TempoSequenceTest, RampedTempoAndSettingInForce)
{
    auto& tempo = edit->getTempoSequence();
    rampFrom60To120 (tempo);
    auto halfway = tempo.toTime (2.0);
    // Two of the four beats are done, so the glide stands at 60 + 60 * 2 / 4 = 90 bpm.
    EXPECT_NEAR (tempo.getBpmAt (halfway), 90.0, 1e-9);
    EXPECT_DOUBLE_EQ (tempo.getTempoAt (halfway).getBpm(), 60.0); // the stored value, not the glide
    // After the last point its tempo holds for good.
    EXPECT_DOUBLE_EQ (tempo.getBpmAt (100.0), 120.0);
    EXPECT_NEAR (tempo.getTempo (1)->getStartTime(), 4.0 * std::log (2.0), 1e-9);
}

TEST_F (TempoSequenceTest, EditingPointsKeepsTheMapInOrder)
{
    auto& tempo = edit->getTempoSequence();
    // The later point goes in first, so index 1 holds beat 8 only if the second insertion is
    // sorted into place.
    tempo.insertTempo (16.0, 90.0, 1.0f);
    tempo.insertTempo (8.0, 100.0, 1.0f);
    ASSERT_EQ (tempo.getNumTempos(), 3);
    EXPECT_DOUBLE_EQ (tempo.getTempo (1)->getStartBeat(), 8.0);

    // The number is a distance, not a position: 8 + 20 = 28 is cut back to the next point at 16.
    tempo.moveTempoStart (1, 20.0, false); // cannot pass the next point
    EXPECT_DOUBLE_EQ (tempo.getTempo (1)->getStartBeat(), 16.0);
    // With the last argument true the result snaps to a whole beat: 16 - 10.3 = 5.7 becomes 6.
    tempo.moveTempoStart (1, -10.3, true);
    EXPECT_DOUBLE_EQ (tempo.getTempo (1)->getStartBeat(), 6.0);
    tempo.moveTempoStart (0, 4.0, false); // the first point stays at the start
    EXPECT_DOUBLE_EQ (tempo.getTempo (0)->getStartBeat(), 0.0);

    // After the first removal the remaining point moves down to index 1, so the same index is
    // removed twice.
    tempo.removeTempo (1, false);
    tempo.removeTempo (1, false);
    tempo.removeTempo (0, false); // the last one stays
    EXPECT_EQ (tempo.getNumTempos(), 1);

    // Three seconds at 120 bpm are six beats, and the new point takes over the tempo in force
    // there.
    auto* inserted = tempo.insertTempoAtTime (3.0);
    ASSERT_NE (inserted, nullptr);
    EXPECT_DOUBLE_EQ (inserted->getStartBeat(), 6.0);
    EXPECT_DOUBLE_EQ (inserted->getBpm(), 120.0);
    tempo.removeTimeSig (0);
    EXPECT_EQ (tempo.getNumTimeSigs(), 1);
}

TEST_F (TempoSequenceTest, DamagedValuesAreReadIntoSafeRanges)
{
    auto& tempo = edit->getTempoSequence();
    // Writing into the state skips the setters, so the limits have to be applied when a value is
    // read. A tempo of 0 would otherwise make the length of a beat, 60 / bpm, infinite.
    tempo.getTempo (0)->state.setProperty ("bpm", 0, nullptr);
    // Text that is not a number converts to 0 in a juce::var, which must be read as 1 like the
    // negative denominator below.
    tempo.getTimeSig (0)->state.setProperty ("numerator", "abc", nullptr);
    tempo.getTimeSig (0)->state.setProperty ("denominator", -4, nullptr);
    EXPECT_GE (tempo.getTempo (0)->getBpm(), TempoSetting::minBpm);
    EXPECT_TRUE (std::isfinite (tempo.toBeats (10.0)));
    EXPECT_EQ (tempo.getTimeSig (0)->getNumerator(), 1);
    EXPECT_EQ (tempo.getTimeSig (0)->getDenominator(), 1);
    EXPECT_FALSE (tempo.toBarsAndBeats (10.0).toString().isEmpty());
}

TEST_F (TempoSequenceTest, ABeatIsAQuarterNoteForEveryPartOfTheEngine)
{
    EXPECT_FALSE (engine->getEngineBehaviour().lengthOfOneBeatDependsOnTimeSignature());
    sixEight (edit->getTempoSequence());
    // Six eighths are 6 * 4 / 8 = 3 quarter notes.
    EXPECT_DOUBLE_EQ (edit->getTempoSequence().getTimeSig (0)->getBarLengthInBeats(), 3.0);
    EXPECT_DOUBLE_EQ (edit->getTempoSequence().toTime (1.0), 0.5); // one quarter at 120, also in 6/8
}

TEST_F (TempoSequenceTest, KeyChangesInForceAndSorted)
{
    auto& pitch = edit->getPitchSequence();
    pitch.getPitch (0)->setScaleID (Scale::ScaleType::minor);
    auto* d = pitch.insertPitch (8.0, 62);
    ASSERT_NE (d, nullptr);
    EXPECT_EQ (d->getScaleID(), Scale::ScaleType::minor); // takes the scale in force
    // Inserted after the point at beat 8 but lying before it, so it must take index 1 and push the
    // other to 2.
    auto* e = pitch.insertPitch (4.0, 64);
    EXPECT_EQ (pitch.indexOfPitch (e), 1);

    // getPitchAt takes seconds; at 120 bpm the beat is twice that number.
    EXPECT_EQ (pitch.getPitchAt (1.0).getPitch(), 60); // beat 2
    EXPECT_EQ (pitch.getPitchAt (2.5).getPitch(), 64); // beat 5
    // A time before the start reads the first key.
    EXPECT_EQ (pitch.getPitchAt (-1.0).getPitch(), 60);

    e->setStartBeat (12.0);
    // Moving e from beat 4 to 12 carries it past d at beat 8, so the order is restored before
    // indices and lookups are checked.
    pitch.sortEvents();
    EXPECT_EQ (pitch.indexOfPitch (e), 2);
    EXPECT_EQ (pitch.getPitchAt (5.0).getPitch(), 62); // beat 10

    // The two pointers are not used again once their points are removed.
    e->removeFromEdit();
    d->removeFromEdit();
    pitch.getPitch (0)->removeFromEdit(); // the project key stays
    EXPECT_EQ (pitch.getNumPitches(), 1);
}
} // namespace nq::te

namespace nq::te
{
TEST_F (TempoSequenceTest, QueriesOnATreeWithoutPointsReadDefaultsAndWriteNothing)
{
    auto& tempo = edit->getTempoSequence();
    tempo.state.removeAllChildren (nullptr);
    // Cleared after the children are removed, so that a change seen later can only come from the
    // queries.
    edit->resetChangedStatus();
    const auto before = edit->state.createXml()->toString();

    EXPECT_DOUBLE_EQ (tempo.toTime (4.0), 2.0); // 120 bpm
    EXPECT_DOUBLE_EQ (tempo.getBpmAt (10.0), 120.0);
    EXPECT_EQ (tempo.getTimeSigAt (0.0).getNumerator(), 4);
    // The bars field counts from 0: two seconds are four beats, the start of the second bar, whose
    // text would begin with 002.
    EXPECT_EQ (tempo.toBarsAndBeats (2.0).bars, 1);

    EXPECT_EQ (tempo.state.getNumChildren(), 0);
    EXPECT_FALSE (edit->hasChangedSinceSaved());
    EXPECT_EQ (edit->state.createXml()->toString(), before);
}

TEST_F (TempoSequenceTest, RemovingATempoWithRemapKeepsClipsOnTheirBeats)
{
    auto& tempo = edit->getTempoSequence();
    tempo.insertTempo (4.0, 60.0, 1.0f); // from beat 4 the beat lasts one second
    auto* track = getAudioTracks (*edit).getFirst();
    // Beat 8 lies at 2 + 4 = 6 s and beat 12 at 10 s, since the first four beats take half a
    // second each.
    auto* clip = track->insertMIDIClip ("Late", { tempo.toTime (8.0), tempo.toTime (12.0) }, nullptr);
    ASSERT_NE (clip, nullptr);
    EXPECT_DOUBLE_EQ (clip->getStart(), 6.0);

    // Without remapping the clip keeps its times; with it, its beats.
    tempo.removeTempo (1, false);
    EXPECT_DOUBLE_EQ (clip->getStart(), 6.0);
    // With the slow section back, the clip's unchanged 6 s are beat 4 + 4 = 8 again, which sets up
    // the second case.
    tempo.insertTempo (4.0, 60.0, 1.0f);
    ASSERT_DOUBLE_EQ (clip->getStartBeat(), 8.0);

    tempo.removeTempo (1, true);
    EXPECT_DOUBLE_EQ (clip->getStartBeat(), 8.0);
    EXPECT_DOUBLE_EQ (clip->getEndBeat(), 12.0);
    // Beat 8 at a steady 120 bpm is 4 s, so keeping the beat moves the clip two seconds earlier.
    EXPECT_DOUBLE_EQ (clip->getStart(), 4.0);
}
} // namespace nq::te
