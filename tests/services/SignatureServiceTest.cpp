/*
 * Covers the tempo, time signature and key points of a project, the static scale and chord
 * functions, and the import of a tempo map from a MIDI file. The fixture puts a SignatureService
 * on the open project, and expected positions rest on that project starting at 120 BPM in 4/4,
 * which makes two beats a second. Editing tests change a point, read the lists back and compare
 * undo names, since a refused call must leave no step. Import tests write a small MIDI file first,
 * then read, compare or apply it.
 */
#include "ServicesFixture.h"

#include <NqDawTranslations.h>
#include "nq/plugins/i18n/FoundationTranslations.h"
#include "nq/plugins/i18n/Translator.h"
#include "nq/services/timeline/SignatureService.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/te/model/TempoSequence.h"

using nq::services::ChordKind;
using nq::services::ScaleKind;
using nq::services::SignatureService;
using nq::services::TimeSignature;

namespace
{
// Turns the numbers into one text, so that a single comparison checks values, order and count, and
// a failure prints readably.
juce::String joined (const juce::Array<int>& values)
{
    juce::StringArray s;
    for (int v : values)
        s.add (juce::String (v));
    return s.joinIntoString (" ");
}

/** The German tables for the scope of one test. */
struct GermanTexts
{
    GermanTexts()
    {
        auto tables = nq::plugins::i18n::foundationTranslations();
        // The program's own German table is added to the foundation ones, as the names and
        // messages tested come from several tables.
        tables.push_back (
            { nq::plugins::i18n::Language::German, NqDawTranslations::de_txtSize, NqDawTranslations::de_txt });
        nq::plugins::i18n::Translator::apply (nq::plugins::i18n::Language::German, tables);
    }
    // The mappings are global to the process. Without this reset, tests that run later and compare
    // English texts would get German ones.
    ~GermanTexts() { juce::LocalisedStrings::setCurrentMappings (nullptr); }
};

// A tempo event stores whole microseconds per quarter note: 120 BPM gives 500000 exactly, while 90
// BPM gives 666666.67 and is stored as 666667. A tempo read back from a file can therefore be
// slightly off.
juce::MidiMessage tempo (double bpm)
{
    return juce::MidiMessage::tempoMetaEvent ((int)std::lround (60'000'000.0 / bpm));
}
juce::MidiMessage signature (int n, int d) { return juce::MidiMessage::timeSignatureMetaEvent (n, d); }
// Builds the event from raw bytes, so that it can carry values no usable time signature has. The
// second argument is the power of two of the denominator: 3 stands for 8.
juce::MidiMessage rawSignature (juce::uint8 numerator, juce::uint8 exponent)
{
    const juce::uint8 data[] { 0xff, 0x58, 0x04, numerator, exponent, 24, 8 };
    return juce::MidiMessage (data, (int)sizeof (data));
}
} // namespace

class SignatureServiceTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        signatures = std::make_unique<SignatureService> (*projectService);
    }
    void TearDown() override
    {
        // The service refers to projectService, which the base resets, so it has to go first.
        signatures.reset();
        ServicesTest::TearDown();
    }
    juce::File midiFile (const juce::String& name, const nq::test::MidiTrackEvents& events)
    {
        auto f = folder / name;
        nq::test::writeMidiFile (f, { events });
        return f;
    }
    std::unique_ptr<SignatureService> signatures;
};

TEST_F (SignatureServiceTest, TempoPointsAreLimitedAndTheFirstStaysAtTheStart)
{
    // Tempos outside 20 to 400 BPM are not refused but held at the nearer limit: 10 becomes 20 and
    // 1000 becomes 400.
    ASSERT_TRUE (signatures->setTempoPoint (0, 10.0, false));
    EXPECT_DOUBLE_EQ (signatures->getTempoPoints()[0].bpm, 20.0);
    ASSERT_TRUE (signatures->setTempoPoint (0, 1000.0, true));
    EXPECT_DOUBLE_EQ (signatures->getTempoPoints()[0].bpm, 400.0);
    EXPECT_TRUE (signatures->getTempoPoints()[0].ramp);
    ASSERT_TRUE (signatures->setTempoPoint (0, 120.0, false));

    auto index = signatures->insertTempoPoint (4.0, 60.0, false);
    ASSERT_TRUE (index);
    EXPECT_EQ (*index, 1);
    // Points are inserted by time but also report beats: 4 seconds at 120 BPM are 8 beats.
    EXPECT_DOUBLE_EQ (signatures->getTempoPoints()[1].startBeat, 8.0);
    EXPECT_DOUBLE_EQ (signatures->getTempoAt (5.0), 60.0);

    const auto before = undoNames();
    // Index 0 is the fixed first point and index 5 does not exist. Moving and removing answer both
    // with the same message, whereas setting a missing point, below, has a message of its own.
    for (int i : { 0, 5 })
    {
        EXPECT_EQ (nq::test::messageOf (signatures->moveTempoPoint (i, 1.0)),
                   "The first tempo point stays at the start.");
        EXPECT_EQ (nq::test::messageOf (signatures->removeTempoPoint (i)), "The first tempo point cannot be removed.");
        EXPECT_EQ (nq::test::messageOf (signatures->removeTimeSignature (i)),
                   "The first time signature cannot be removed.");
        EXPECT_EQ (nq::test::messageOf (signatures->moveKey (i, 1.0)), "The project key stays at the start.");
        EXPECT_EQ (nq::test::messageOf (signatures->removeKey (i)), "The project key cannot be removed.");
    }
    EXPECT_EQ (nq::test::messageOf (signatures->setTempoPoint (7, 100.0, false)), "Tempo point does not exist.");
    // None of the refused calls may have left an undo step.
    EXPECT_EQ (undoNames(), before);
    ASSERT_TRUE (signatures->removeTempoPoint (1));
    EXPECT_EQ (undoNames().strings.getLast(), "Remove tempo point");
}

TEST_F (SignatureServiceTest, AMovedTempoPointStartsAtTheTimeAskedForWhateverItsOwnTempo)
{
    // The point plays 200 BPM after 120: its own tempo must not stretch the way to its new start.
    ASSERT_TRUE (signatures->insertTempoPoint (4.0, 200.0, false));
    // Six seconds at 120 BPM are 12 beats. Reckoned with the point's own 200 BPM they would be 20
    // beats, and the point would land at 10 seconds. The times go later, earlier and later again,
    // so both directions are covered.
    for (double seconds : { 6.0, 2.5, 9.0 })
    {
        ASSERT_TRUE (signatures->moveTempoPoint (1, seconds));
        EXPECT_NEAR (signatures->getTempoPoints()[1].startSeconds, seconds, 1.0e-9);
    }
    EXPECT_EQ (undoNames().strings.getLast(), "Move tempo point");
}

TEST_F (SignatureServiceTest, TimeSignaturesBeginAtABarLine)
{
    auto index = signatures->insertTimeSignature (5.0, { 3, 4 }); // the middle of bar 3 at 120 BPM in 4/4
    ASSERT_TRUE (index);
    const auto points = signatures->getTimeSignaturePoints();
    ASSERT_EQ (points.size(), 2);
    // Five seconds are beat 10, inside bar 3, which runs from beat 8 to beat 12. The change is
    // placed on the line that opens the bar.
    EXPECT_DOUBLE_EQ (points[1].startBeat, 8.0);
    EXPECT_EQ (points[1].bar, 3);
    EXPECT_EQ (points[1].numerator, 3);

    // A denominator of 0 is refused with the same range message as the numerator 33 further down.
    EXPECT_EQ (nq::test::messageOf (signatures->setTimeSignature (1, { 7, 0 })), "Time signature outside 1..32.");
    // The denominator 3 is accepted, so callers cannot count on a refusal when it is no power of
    // two.
    EXPECT_TRUE (signatures->setTimeSignature (1, { 5, 3 }));
    EXPECT_EQ (nq::test::messageOf (signatures->setTimeSignature (9, { 4, 4 })),
               "Time signature change does not exist.");
    EXPECT_EQ (nq::test::messageOf (signatures->insertTimeSignature (1.0, { 33, 4 })), "Time signature outside 1..32.");
}

TEST_F (SignatureServiceTest, KeysAreStoredAsPitchClassesAndNamed)
{
    // The root is wrapped into 0 to 11, so -1 becomes 11, which is B.
    auto index = signatures->insertKey (2.0, -1, ScaleKind::Minor);
    ASSERT_TRUE (index);
    EXPECT_EQ (signatures->getKeyPoints()[*index].root, 11);
    EXPECT_EQ (signatures->getKeyPoints()[*index].name, "B Minor");
    // 12 is no known scale, and the key then reads back as Major instead of being refused.
    ASSERT_TRUE (signatures->setKey (0, 9, static_cast<ScaleKind> (12)));
    EXPECT_EQ (signatures->getProjectKey().scale, ScaleKind::Major);
    // A time before the start gets the project key. The key inserted at 2 seconds holds at 3
    // seconds.
    EXPECT_EQ (signatures->getKeyAt (-3.0).root, 9);
    EXPECT_EQ (signatures->getKeyAt (3.0).root, 11);
    EXPECT_EQ (nq::test::messageOf (signatures->setKey (4, 0, ScaleKind::Major)), "Key change does not exist.");

    closeProject();
    // Without a project, reading gives a key with an empty name, while changing one gives an
    // error.
    EXPECT_TRUE (signatures->getKeyAt (1.0).name.isEmpty());
    EXPECT_EQ (nq::test::messageOf (signatures->insertKey (1.0, 0, ScaleKind::Major)), "No project is open.");
}

TEST_F (SignatureServiceTest, ManyChangesInOneTurnGiveOneNotification)
{
    struct Counter : SignatureService::Listener
    {
        int calls = 0;
        void signatureChanged() override { ++calls; }
    } counter;
    signatures->addListener (counter);
    // The tempo is changed in the engine and not through the service, so the notice has to come
    // from watching the edit itself.
    for (int i = 0; i < 20; ++i)
        edit().getTempoSequence().getTempo (0)->setBpm (100.0 + i);
    nq::test::deliverPendingMessages();
    EXPECT_EQ (counter.calls, 1);
    closeProject();
    // The second call comes from closing the project, which tells listeners at once without
    // waiting for messages.
    EXPECT_EQ (counter.calls, 2);
    // counter ends with this test body, but signatures lives until TearDown, so it must not keep
    // the reference.
    signatures->removeListener (counter);
}

// These functions are static and need no project, hence the plain TEST without the fixture.
TEST (ScalesAndChords, NotesScalesChordsAndDegrees)
{
    // The name depends on the note's place in the octave, also below zero: -1 counts as 11, and 70
    // is 5 octaves plus 10.
    EXPECT_EQ (SignatureService::getNoteName (-1), "B");
    EXPECT_EQ (SignatureService::getNoteName (70), "Bb");
    // The list starts at the root and keeps the scale's order, so the seventh note, 12, wraps to 0
    // and stands last.
    EXPECT_EQ (joined (SignatureService::getScalePitchClasses (2, ScaleKind::Dorian)), "2 4 5 7 9 11 0");
    EXPECT_FALSE (SignatureService::isInScale (61, 0, ScaleKind::Major));
    EXPECT_TRUE (SignatureService::isInScale (-12, 0, ScaleKind::Major));

    // Degree, kind, inversion and the expected notes, in C major at octave 4, where C is 60. The
    // first inversion lifts the lowest note by an octave: 60 64 67 becomes 64 67 72. The seventh
    // chord on degree 5 stacks scale notes from G, 67, up to F, 77.
    const std::tuple<int, ChordKind, int, const char*> notes[] {
        { 1, ChordKind::Triad, 0, "60 64 67" },
        { 1, ChordKind::Triad, 1, "64 67 72" },
        { 5, ChordKind::Seventh, 0, "67 71 74 77" },
    };
    for (auto [degree, kind, inversion, expected] : notes)
        EXPECT_EQ (joined (SignatureService::getChordNotes (0, ScaleKind::Major, degree, kind, inversion, 4)),
                   expected);

    EXPECT_EQ (SignatureService::getChordSymbol (0, ScaleKind::Major, 2, ChordKind::Triad), "Dm");
    EXPECT_EQ (SignatureService::getChordSymbol (0, ScaleKind::Major, 7, ChordKind::Triad), "Bdim");
    // A minor or diminished chord gets a small numeral. On degree 7 the mark after it differs
    // between the triad and the seventh chord.
    EXPECT_EQ (SignatureService::getDegreeName (0, ScaleKind::Major, 7, ChordKind::Triad),
               juce::String::fromUTF8 ("vii\xc2\xb0"));
    EXPECT_EQ (SignatureService::getDegreeName (0, ScaleKind::Major, 7, ChordKind::Seventh),
               juce::String::fromUTF8 ("vii\xc3\xb8"));
    // The seventh chord on degree 5 has no mark of its own and reads like a triad.
    EXPECT_EQ (SignatureService::getDegreeName (0, ScaleKind::Major, 5, ChordKind::Seventh), "V");
    // Degrees outside 1 to 7 are held at the nearer end: 0 counts as 1 and 9 as 7.
    EXPECT_EQ (SignatureService::getDegreeName (0, ScaleKind::Major, 0, ChordKind::Triad), "I");
    EXPECT_EQ (SignatureService::getDegreeName (0, ScaleKind::Major, 9, ChordKind::Triad),
               juce::String::fromUTF8 ("vii\xc2\xb0"));
    // An unknown scale has an empty name, but the space after the root stays.
    EXPECT_EQ (SignatureService::getKeyName (0, static_cast<ScaleKind> (9)), "C ");
    EXPECT_EQ (SignatureService::getKeyName (9, ScaleKind::Minor), "A Minor");
}

TEST (ScalesAndChords, GermanNamesFollowTheTable)
{
    // German calls B flat "B" and B natural "H", so the same letter names another note than in
    // English. The object has to live until the last comparison, as its destructor takes the
    // tables away.
    GermanTexts german;
    EXPECT_EQ (SignatureService::getNoteName (70), "B");
    EXPECT_EQ (SignatureService::getNoteName (71), "H");
    EXPECT_EQ (SignatureService::getKeyName (9, ScaleKind::Minor), "A-Moll");
    EXPECT_EQ (SignatureService::getChordSymbol (10, ScaleKind::Major, 1, ChordKind::Triad), "B");
    EXPECT_EQ (SignatureService::getChordSymbol (5, ScaleKind::Major, 4, ChordKind::Triad), "B")
        << "F major's fourth degree is Bb";

    // English source text and expected German. TRANS gives back the English text when a table has
    // no entry, so a missing or altered key shows up as a mismatch. The placeholder {path} has to
    // stay as it is in the translation.
    const std::pair<const char*, const char*> quoted[] {
        { "Warp audio", "Audio verbiegen (Warp)" },
        { "Tempo from MIDI file", "Tempo aus MIDI-Datei" },
        { "The first time signature cannot be removed.", "Die erste Taktart lässt sich nicht entfernen." },
        { "The audio file is not readable: {path}", "Audiodatei nicht lesbar: {path}" },
        { "Harmonic minor", "Harmonisch Moll" },
    };
    for (auto [english, translated] : quoted)
        EXPECT_EQ (TRANS (english), juce::String::fromUTF8 (translated)) << english;
}

//==============================================================================
TEST_F (SignatureServiceTest, AMidiFileTempoMapIsReadAsWholeStates)
{
    // Tempo and time signature on the same tick make one change that holds both, not two.
    auto both = midiFile ("both.mid", { { 0, tempo (100.0) }, { 0, signature (3, 4) } });
    auto changes = SignatureService::readMidiFileTempo (both);
    ASSERT_EQ (changes.size(), 1);
    EXPECT_DOUBLE_EQ (changes[0].position, 0.0);
    EXPECT_NEAR (changes[0].bpm, 100.0, 1e-3);
    EXPECT_EQ (changes[0].numerator, 3);
    EXPECT_EQ (changes[0].denominator, 4);

    // The order of the two events within a tick makes no difference.
    auto sigFirst = midiFile ("sig.mid", { { 0, signature (6, 8) }, { 0, tempo (90.0) } });
    EXPECT_EQ (SignatureService::readMidiFileTempo (sigFirst).size(), 1);
    // A file without a tempo event gives an empty list even if it has a time signature, and so
    // does a file that does not exist.
    auto onlySig = midiFile ("only.mid", { { 0, signature (6, 8) } });
    EXPECT_TRUE (SignatureService::readMidiFileTempo (onlySig).isEmpty());
    EXPECT_TRUE (SignatureService::readMidiFileTempo (folder / "missing.mid").isEmpty());
}

TEST_F (SignatureServiceTest, UnusableTimeSignaturesInAFileCountAsAbsent)
{
    // At 480 ticks to the quarter, the signatures stand at quarters 0, 2, 4 and 6. Numerator 0,
    // the power 31 and numerator 33 are unusable and are passed over. What is left is the start
    // and the 5/8 at tick 1920, quarter 4.
    auto broken = midiFile ("broken.mid", { { 0, tempo (120.0) },
                                            { 0, rawSignature (0, 2) },
                                            { 960, rawSignature (4, 31) },
                                            { 1920, rawSignature (5, 3) },
                                            { 2880, rawSignature (33, 2) } });
    const auto changes = SignatureService::readMidiFileTempo (broken);
    ASSERT_EQ (changes.size(), 2);
    EXPECT_EQ (changes[0].numerator, 4) << "the state starts in 4/4";
    EXPECT_DOUBLE_EQ (changes[1].position, 4.0);
    EXPECT_EQ (changes[1].numerator, 5);
    EXPECT_EQ (changes[1].denominator, 8);

    // Applied to the project as well, since an unusable signature in the map would show in the bar
    // lines. These must keep rising, so no bar may have a length of zero.
    ASSERT_TRUE (signatures->applyMidiFileTempo (broken, 0.0));
    nq::services::TimelineService timeline (*projectService);
    const auto lines = timeline.getGridLines (0.0, 60.0, { nq::services::GridResolution::Type::bar, {} }, 0.0);
    EXPECT_GT (lines.size(), 10);
    for (int i = 1; i < lines.size(); ++i)
        EXPECT_GT (lines[i].seconds, lines[i - 1].seconds);
}

TEST_F (SignatureServiceTest, ComparingAFileWithTheProject)
{
    // Small differences count as equal: 0.004 BPM is ignored and 0.02 is not. Both survive the
    // rounding to whole microseconds in the file.
    const std::pair<double, bool> cases[] { { 120.004, false }, { 120.02, true } };
    for (auto [bpm, differs] : cases)
        EXPECT_EQ (signatures->midiFileTempoDiffers (
                       midiFile ("one.mid", { { 0, tempo (bpm) }, { 0, signature (4, 4) } }), 0.0),
                   differs)
            << bpm;
    // This file begins like the project, so the tempo change at quarter 2 is what makes it differ.
    EXPECT_TRUE (
        signatures->midiFileTempoDiffers (midiFile ("two.mid", { { 0, tempo (120.0) }, { 960, tempo (90.0) } }), 0.0));

    juce::MidiFile smpte;
    // With SMPTE timing, ticks are parts of a second and not of a quarter note. The file counts as
    // one without a tempo, although it holds a tempo event.
    smpte.setSmpteTimeFormat (25, 40);
    juce::MidiMessageSequence track;
    track.addEvent (tempo (100.0));
    smpte.addTrack (track);
    auto smpteFile = folder / "smpte.mid";
    {
        // The inner block closes the stream, so that the file is complete before it is read.
        juce::FileOutputStream out (smpteFile);
        smpte.writeTo (out);
    }
    EXPECT_FALSE (signatures->midiFileTempoDiffers (smpteFile, 0.0));
    const auto before = undoNames();
    EXPECT_EQ (nq::test::messageOf (signatures->applyMidiFileTempo (smpteFile, 0.0)),
               "The MIDI file contains no tempo.");
    EXPECT_EQ (undoNames(), before);
}

TEST_F (SignatureServiceTest, ApplyingAFileReplacesTheMapFromTheDropOn)
{
    // Tick 1920 is quarter 4. The 500 BPM there lie above the limit, so the import is expected to
    // hold them at 400 like a tempo set by hand.
    auto file = midiFile (
        "map.mid",
        { { 0, tempo (100.0) }, { 0, signature (6, 8) }, { 1920, tempo (500.0) }, { 1920, signature (3, 4) } });
    ASSERT_TRUE (signatures->applyMidiFileTempo (file, 0.0));
    auto points = signatures->getTempoPoints();
    ASSERT_EQ (points.size(), 2);
    EXPECT_NEAR (points[0].bpm, 100.0, 1e-3);
    EXPECT_DOUBLE_EQ (points[1].startBeat, 4.0) << "quarter position 4 lands 4 beats after the start";
    EXPECT_DOUBLE_EQ (points[1].bpm, 400.0);
    auto sigs = signatures->getTimeSignaturePoints();
    ASSERT_EQ (sigs.size(), 2);
    EXPECT_EQ (sigs[0].numerator, 6);
    // The first signature is 6/8, yet the second still starts at beat 4: a beat here is a quarter
    // note whatever the denominator.
    EXPECT_DOUBLE_EQ (sigs[1].startBeat, 4.0);
    EXPECT_EQ (undoNames().strings.getLast(), "Tempo from MIDI file");

    // Every event of the file sounds where it sounds in the file: quarter 4 at 100 BPM is 2.4 s.
    EXPECT_NEAR (points[1].startSeconds, 2.4, 1e-9);

    // One undo takes back the whole import. Were the file's second tempo point still there, the
    // count below would be more than three.
    projectService->undo();
    ASSERT_TRUE (signatures->insertTempoPoint (2.0, 90.0, false));
    // Dropped at 8 seconds, the file adds its point there and leaves the start and the 90 BPM at 2
    // seconds alone. Its 10 BPM are raised to 20.
    ASSERT_TRUE (signatures->applyMidiFileTempo (midiFile ("slow.mid", { { 0, tempo (10.0) } }), 8.0));
    points = signatures->getTempoPoints();
    ASSERT_EQ (points.size(), 3);
    EXPECT_DOUBLE_EQ (points[1].bpm, 90.0) << "settings before the drop stay";
    EXPECT_DOUBLE_EQ (points[2].bpm, 20.0);
    EXPECT_NEAR (points[2].startSeconds, 8.0, 1e-9);
}
