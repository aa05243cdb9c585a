#include "ServicesFixture.h"

#include "nq/engine/ExpressionMap.h"
#include "nq/services/mixing/BakeLock.h"
#include "nq/services/midi/ControllerTypes.h"
#include "nq/services/midi/MidiClipService.h"
#include "nq/services/midi/MidiControllerService.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/model/TempoSequence.h"
#include "nq/te/model/TrackFreeze.h"
#include "nq/te/model/WaveAudioClip.h"

using nq::core::ErrorCode;
using nq::services::EditableNote;
using nq::services::MidiClipService;
using nq::services::MidiFunction;
using nq::services::MidiFunctionParams;
using nq::services::QuantiseSettings;

namespace
{
struct CountingListener : MidiClipService::Listener
{
    void midiClipChanged() override { ++calls; }
    int calls = 0;
};

/** (pitch, start, length, velocity) of every note, for compact comparisons. */
using NoteTuple = std::tuple<int, double, double, int>;
} // namespace

class MidiClipServiceTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        service = std::make_unique<MidiClipService> (*projectService);
        controllers = std::make_unique<nq::services::MidiControllerService> (*projectService);
    }
    void TearDown() override
    {
        controllers.reset();
        service.reset();
        ServicesTest::TearDown();
    }

    /** An empty 4-beat clip (two seconds at 120 bpm) on a new track. */
    juce::String newClip (const juce::String& trackName = "Keys")
    {
        auto& track = addTrack (trackName);
        auto id = service->createEmptyClip (track, 0.0, 2.0);
        EXPECT_TRUE (id) << nq::test::messageOf (id);
        return id.value_or (juce::String());
    }

    std::vector<NoteTuple> notesOf (const juce::String& clipId)
    {
        std::vector<NoteTuple> result;
        const auto info = service->getClip (clipId);
        for (auto& n : info->notes)
            result.emplace_back (n.pitch, n.startBeats, n.lengthBeats, n.velocity);
        return result;
    }

    void addNotes (const juce::String& clipId, std::vector<EditableNote> notes)
    {
        ASSERT_TRUE (service->addNotes (clipId, notes, "Setup"));
    }

    std::unique_ptr<MidiClipService> service;
    std::unique_ptr<nq::services::MidiControllerService> controllers;
};

TEST_F (MidiClipServiceTest, CreatedClipIsListedAndReadBack)
{
    auto& track = addTrack ("Piano");
    auto first = service->createEmptyClip (track, -1.0, 2.0);
    ASSERT_TRUE (first);
    auto second = service->createEmptyClip (track, 4.0, 1.0);
    ASSERT_TRUE (second);

    const auto entries = service->listClips();
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].second, "Piano: MIDI");
    EXPECT_EQ (entries[1].second, "Piano: MIDI") << "same label, different ids";
    EXPECT_NE (entries[0].first, entries[1].first);

    auto info = service->getClip (*first);
    ASSERT_TRUE (info);
    EXPECT_EQ (info->trackId, track.itemID.toString());
    EXPECT_DOUBLE_EQ (info->startSeconds, 0.0) << "a start before 0 is clamped";
    EXPECT_DOUBLE_EQ (info->lengthBeats, 4.0) << "two seconds at 120 bpm";
    EXPECT_TRUE (undoNames().joinIntoString ("|").endsWith ("Add MIDI clip|Add MIDI clip"));

    auto zero = service->createEmptyClip (track, 0.0, 0.0);
    ASSERT_FALSE (zero);
    EXPECT_EQ (nq::test::messageOf (zero), "The clip length must be positive.");

    auto missing = service->getClip ("123456");
    ASSERT_FALSE (missing);
    EXPECT_EQ (missing.error().code, ErrorCode::notFound);
    EXPECT_EQ (nq::test::messageOf (missing), "MIDI clip not found.");
}

TEST_F (MidiClipServiceTest, AudioClipsAreNeitherListedNorFound)
{
    auto& track = addTrack ("Audio");
    auto wav = folder / "a.wav";
    nq::test::writeWav (wav, 0.5);
    auto* audio = track.insertWaveClip ("a", wav, { { 0.0, 0.5 } }, false);
    ASSERT_NE (audio, nullptr);
    EXPECT_TRUE (service->listClips().empty());
    EXPECT_EQ (service->findClip (audio->itemID.toString()), nullptr);
}

TEST_F (MidiClipServiceTest, AddedNotesAreCheckedAndClamped)
{
    const auto clip = newClip();
    struct Case
    {
        int pitch;
        double start, length;
        int velocity;
        const char* error;
        std::vector<NoteTuple> expected;
    };
    const Case cases[] {
        { 60, -1.0, 1.0, 0, nullptr, { { 60, 0.0, 1.0, 1 } } },
        { 61, 1.0, 0.5, 200, nullptr, { { 61, 1.0, 0.5, 127 } } },
        { 60, 0.0, 0.0, 100, "Invalid note.", {} },
        { 128, 0.0, 1.0, 100, "Invalid note.", {} },
        { -1, 0.0, 1.0, 100, "Invalid note.", {} },
    };
    auto& track = *dynamic_cast<nq::te::AudioTrack*> (service->findClip (clip)->getClipTrack());
    for (auto& c : cases)
    {
        auto fresh = *service->createEmptyClip (track, 4.0, 2.0);
        auto r = service->addNote (fresh, c.pitch, c.start, c.length, c.velocity);
        EXPECT_EQ (nq::test::messageOf (r), c.error != nullptr ? juce::String (c.error) : juce::String()) << c.pitch;
        EXPECT_EQ (notesOf (fresh), c.expected) << c.pitch;
        if (c.error != nullptr)
        {
            EXPECT_EQ (undoNames()[undoNames().size() - 1], "Add MIDI clip") << "a refused note opens no step";
        }
    }

    ASSERT_TRUE (service->addNotes (clip, { { 9, 200, -2.0, 0.0, 0, "x" } }, "Paste"));
    EXPECT_EQ (notesOf (clip), (std::vector<NoteTuple> { { 127, 0.0, 1.0 / 48.0, 1 } }));
    EXPECT_EQ (undoNames()[undoNames().size() - 1], "Paste");
    EXPECT_EQ (service->getClip (clip)->notes[0].articulation, "") << "an added note's articulation is not used";

    ASSERT_TRUE (service->removeNote (clip, 0));
    ASSERT_TRUE (service->addChord (clip, { 60, 128, -1, 64 }, 2.0, 1.0, 90));
    EXPECT_EQ (notesOf (clip), (std::vector<NoteTuple> { { 60, 2.0, 1.0, 90 }, { 64, 2.0, 1.0, 90 } }));
    EXPECT_EQ (undoNames()[undoNames().size() - 1], "Insert chord");
    EXPECT_EQ (nq::test::messageOf (service->addChord (clip, {}, 0.0, 1.0, 90)), "Empty chord.");
    EXPECT_EQ (nq::test::messageOf (service->addChord (clip, { 60 }, 0.0, 0.0, 90)), "Empty chord.");
}

TEST_F (MidiClipServiceTest, RemovingResolvesEveryIndexFirst)
{
    const auto clip = newClip();
    addNotes (clip, { { 0, 60, 0.0, 1.0, 100, {} }, { 0, 62, 1.0, 1.0, 100, {} }, { 0, 64, 2.0, 1.0, 100, {} } });

    auto bad = service->removeNotes (clip, { 0, 7 });
    ASSERT_FALSE (bad);
    EXPECT_EQ (bad.error().code, ErrorCode::notFound);
    EXPECT_EQ (nq::test::messageOf (bad), "Note not found.");
    EXPECT_EQ (notesOf (clip).size(), 3u) << "nothing removed";
    const auto stepsBefore = undoNames().size();

    ASSERT_TRUE (service->removeNotes (clip, { 2, 0, 2 })) << "a repeated index is removed once";
    EXPECT_EQ (notesOf (clip), (std::vector<NoteTuple> { { 62, 1.0, 1.0, 100 } }));
    EXPECT_EQ (undoNames()[undoNames().size() - 1], "Delete notes");
    EXPECT_EQ (undoNames().size(), stepsBefore + 1);

    ASSERT_TRUE (service->removeNotes (clip, { 0 }));
    EXPECT_EQ (undoNames()[undoNames().size() - 1], "Delete note");
    EXPECT_TRUE (notesOf (clip).empty());

    edit().getUndoManager().undo();
    EXPECT_EQ (notesOf (clip).size(), 1u) << "one removal is one undo step";
}

TEST_F (MidiClipServiceTest, UpdatesGoToTheNotesNamedEvenWhenTheyCross)
{
    const auto clip = newClip();
    addNotes (clip, { { 0, 60, 0.0, 1.0, 100, {} }, { 0, 62, 1.0, 1.0, 100, {} } });
    // Moving the first note behind the second would swap their indices in a sorted list.
    ASSERT_TRUE (service->updateNotes (clip, { { 0, 70, 2.0, 0.5, 50, {} }, { 1, 72, 0.5, 0.0, 300, {} } }, "Edit"));
    auto notes = notesOf (clip);
    std::sort (notes.begin(), notes.end());
    EXPECT_EQ (notes, (std::vector<NoteTuple> { { 70, 2.0, 0.5, 50 }, { 72, 0.5, 1.0 / 48.0, 127 } }));

    EXPECT_EQ (nq::test::messageOf (service->updateNotes (clip, { { 5, 60, 0, 1, 1, {} } }, "Edit")),
               "Note not found.");
}

TEST_F (MidiClipServiceTest, NoteWrappersChangeOneFieldEach)
{
    const auto clip = newClip();
    addNotes (clip, { { 0, 60, 1.0, 1.0, 100, {} } });

    ASSERT_TRUE (service->moveNote (clip, 0, 65, -3.0));
    EXPECT_EQ (notesOf (clip), (std::vector<NoteTuple> { { 65, 0.0, 1.0, 100 } }));
    ASSERT_TRUE (service->setNoteLength (clip, 0, 2.5));
    ASSERT_TRUE (service->setNoteVelocity (clip, 0, 0));
    EXPECT_EQ (notesOf (clip), (std::vector<NoteTuple> { { 65, 0.0, 2.5, 1 } }));
    const auto names = undoNames();
    EXPECT_EQ (names.joinIntoString ("|").fromFirstOccurrenceOf ("Setup|", false, false),
               "Move note|Change note length|Change velocity");

    auto bad = service->setNoteVelocity (clip, 1, 10);
    EXPECT_EQ (nq::test::messageOf (bad), "Note not found.");
    EXPECT_EQ (undoNames(), names);
}

TEST_F (MidiClipServiceTest, ArticulationIsSetAndRemoved)
{
    const auto clip = newClip();
    addNotes (clip, { { 0, 60, 0.0, 1.0, 100, {} }, { 0, 62, 1.0, 1.0, 100, {} } });
    ASSERT_TRUE (service->setArticulation (clip, { 0, 1 }, "stacc"));
    EXPECT_EQ (service->getClip (clip)->notes[1].articulation, "stacc");
    EXPECT_EQ (undoNames()[undoNames().size() - 1], "Articulation");

    ASSERT_TRUE (service->setArticulation (clip, { 1 }, ""));
    auto* note = service->findNote (*service->findClip (clip), 1);
    ASSERT_NE (note, nullptr);
    EXPECT_FALSE (note->state.hasProperty (nq::engine::noteArticulationProperty));
    EXPECT_EQ (service->getClip (clip)->notes[1].articulation, "");
    EXPECT_EQ (service->getClip (clip)->notes[0].articulation, "stacc");
}

TEST_F (MidiClipServiceTest, BakedTrackRefusesEveryEditAndStillReads)
{
    const auto clip = newClip ("Baked");
    addNotes (clip, { { 0, 60, 0.0, 1.0, 100, {} } });
    ASSERT_TRUE (controllers->addControllerEvent (clip, 1, 0.0, 10));
    auto* track = dynamic_cast<nq::te::AudioTrack*> (service->findClip (clip)->getClipTrack());
    nq::te::setFrozen (*track, true, nq::te::FreezeType::individualFreeze, nullptr);
    const auto stepsBefore = undoNames();
    const auto notesBefore = notesOf (clip);

    const std::vector<std::pair<const char*, nq::core::Result<void>>> attempts {
        { "addNote", service->addNote (clip, 60, 0, 1, 100) },
        { "addNotes", service->addNotes (clip, {}, "x") },
        { "addChord", service->addChord (clip, { 60 }, 0, 1, 100) },
        { "removeNotes", service->removeNotes (clip, { 0 }) },
        { "updateNotes", service->updateNotes (clip, { { 0, 61, 0, 1, 100, {} } }, "x") },
        { "moveNote", service->moveNote (clip, 0, 61, 0) },
        { "setArticulation", service->setArticulation (clip, { 0 }, "a") },
        { "quantise", service->quantise (clip, 0.25, {}) },
        { "applyFunction", service->applyFunction (clip, { MidiFunction::Transpose, 1, 3, 100, 0, 0 }, {}) },
        { "addControllerEvent", controllers->addControllerEvent (clip, 1, 0, 1) },
        { "replaceControllerEvents", controllers->replaceControllerEvents (clip, 1, 0, 4, {}) },
        { "setControllerEvent", controllers->setControllerEvent (clip, 0, 0, 1) },
        { "removeControllerEvent", controllers->removeControllerEvent (clip, 0) },
    };
    for (auto& [name, result] : attempts)
    {
        ASSERT_FALSE (result) << name;
        EXPECT_EQ (nq::test::messageOf (result),
                   nq::test::messageOf (nq::services::bakeLock::checkClipsUnlocked (*track)))
            << name;
    }
    EXPECT_EQ (nq::test::messageOf (service->moveNote (clip, 4, 61, 0)), "Note not found.")
        << "the index is checked before the lock";
    EXPECT_FALSE (service->createEmptyClip (*track, 3.0, 1.0));
    EXPECT_EQ (undoNames(), stepsBefore);
    EXPECT_EQ (notesOf (clip), notesBefore);
    EXPECT_EQ (service->getClip (clip)->controllers.size(), 1u);
    EXPECT_EQ (service->listClips().size(), 1u);
}

TEST_F (MidiClipServiceTest, ListenersHearOnceForManyEditsAndNotForOtherChanges)
{
    const auto clip = newClip();
    auto& other = addTrack ("Other");
    auto wav = folder / "b.wav";
    nq::test::writeWav (wav, 0.5);
    auto* audio = other.insertWaveClip ("b", wav, { { 0.0, 0.5 } }, false);
    nq::test::deliverPendingMessages();

    CountingListener listener;
    service->addListener (listener);
    service->addListener (listener);

    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE (service->addNote (clip, 60 + i, i * 0.25, 0.25, 100));
    nq::test::deliverPendingMessages();
    EXPECT_EQ (listener.calls, 1) << "ten edits in one turn, one listener entry";

    listener.calls = 0;
    audio->setStart (1.0, false, true);
    other.setName ("Renamed");
    edit().getTempoSequence().getTempo (0)->setBpm (90.0);
    nq::test::deliverPendingMessages();
    EXPECT_EQ (listener.calls, 0) << "audio clips, track names and tempo are not MIDI clip content";

    service->findClip (clip)->setName ("Verse");
    nq::test::deliverPendingMessages();
    EXPECT_EQ (listener.calls, 1);

    ASSERT_TRUE (controllers->addControllerEvent (clip, 7, 1.0, 50));
    nq::test::deliverPendingMessages();
    EXPECT_EQ (listener.calls, 2) << "controller edits are clip changes too";

    closeProject();
    EXPECT_EQ (listener.calls, 3) << "a project change is told at once";
    service->removeListener (listener);
}

TEST_F (MidiClipServiceTest, QuantisedStartFollowsGridStrengthSwingAndGroove)
{
    struct Case
    {
        double start;
        QuantiseSettings settings;
        double expected;
    };
    const Case cases[] {
        { 0.3, { 0.25, 1.0, 0.0, {} }, 0.25 },
        { 0.3, { 0.25, 0.5, 0.0, {} }, 0.275 },
        { 0.3, { 0.25, 1.7, 0.0, {} }, 0.25 },
        { 0.125, { 0.25, 1.0, 0.0, {} }, 0.25 },
        { 0.49, { 0.5, 1.0, 1.0, {} }, 0.5 + 0.5 / 3.0 },
        { 0.98, { 0.5, 1.0, 1.0, {} }, 1.0 },
        { 0.27, { 0.25, 1.0, 0.0, { 0.0, 0.03 } }, 0.28 },
        { 0.51, { 0.25, 1.0, 0.0, { 0.0, 0.03 } }, 0.5 },
        { 0.01, { 0.25, 1.0, 0.0, { -0.1 } }, 0.0 },
        // Before beat 0 the line index -1 wraps to the groove's last slot.
        { -0.25, { 0.25, 1.0, 0.0, { 0.0, 0.0, 0.0, 0.5 } }, 0.25 },
    };
    for (auto& c : cases)
        EXPECT_NEAR (MidiClipService::quantisedStart (c.start, c.settings), c.expected, 1e-12) << c.start;
}

TEST_F (MidiClipServiceTest, QuantiseMovesStartsAndKeepsLengths)
{
    const auto clip = newClip();
    addNotes (clip, { { 0, 60, 0.3, 0.5, 100, {} }, { 0, 62, 1.1, 1.0, 100, {} } });
    EXPECT_EQ (nq::test::messageOf (service->quantise (clip, 0.0, {})), "The grid must be positive.");
    EXPECT_EQ (nq::test::messageOf (service->quantise (clip, 0.25, { 3 })), "Note not found.");

    ASSERT_TRUE (service->quantise (clip, 0.25, { 1 }));
    EXPECT_EQ (notesOf (clip), (std::vector<NoteTuple> { { 60, 0.3, 0.5, 100 }, { 62, 1.0, 1.0, 100 } }));
    ASSERT_TRUE (service->quantise (clip, 0.25, {}));
    EXPECT_EQ (notesOf (clip)[0], (NoteTuple { 60, 0.25, 0.5, 100 }));
    EXPECT_EQ (undoNames()[undoNames().size() - 1], "Quantize");
}

TEST_F (MidiClipServiceTest, GrooveIsTheAverageOffsetPerStep)
{
    const auto clip = newClip();
    EXPECT_EQ (nq::test::messageOf (service->extractGroove (clip, 0.25, 4)),
               "The clip has no notes to extract a groove from.");
    addNotes (clip, { { 0, 60, 0.02, 0.1, 100, {} },
                      { 0, 60, 0.27, 0.1, 100, {} },
                      { 0, 60, 0.52, 0.1, 100, {} },
                      { 0, 60, 0.77, 0.1, 100, {} },
                      { 0, 60, 1.27, 0.1, 100, {} },
                      { 0, 60, 1.29, 0.1, 100, {} } });

    auto groove = service->extractGroove (clip, 0.25, 4);
    ASSERT_TRUE (groove);
    ASSERT_EQ (groove->size(), 4u);
    EXPECT_NEAR ((*groove)[0], 0.02, 1e-12);
    EXPECT_NEAR ((*groove)[1], (0.02 + 0.02 + 0.04) / 3.0, 1e-12) << "1.27 and 1.29 fall on step 1 of the next cycle";
    EXPECT_NEAR ((*groove)[3], 0.02, 1e-12);

    auto sparse = service->extractGroove (clip, 0.25, 8);
    ASSERT_TRUE (sparse);
    EXPECT_EQ ((*sparse)[7], 0.0) << "a step without notes";

    for (auto [grid, steps] : { std::pair { 0.0, 4 }, std::pair { 0.25, 0 } })
        EXPECT_EQ (nq::test::messageOf (service->extractGroove (clip, grid, steps)),
                   "Grid and steps must be positive.");
}

TEST_F (MidiClipServiceTest, NoteFunctionsTransformTheSelection)
{
    const std::vector<EditableNote> chord { { 0, 60, 0.0, 0.5, 100, {} },
                                            { 1, 64, 0.0, 0.25, 100, {} },
                                            { 2, 67, 1.0, 4.0, 100, {} },
                                            { 3, 120, 5.0, 0.5, 100, {} } };

    auto legato = MidiClipService::transform ({ chord[0], chord[1], { 2, 67, 1.0, 0.5, 100, {} } },
                                              { MidiFunction::Legato }, 4.0);
    EXPECT_DOUBLE_EQ (legato[0].lengthBeats, 1.0);
    EXPECT_DOUBLE_EQ (legato[1].lengthBeats, 1.0);
    EXPECT_DOUBLE_EQ (legato[2].lengthBeats, 3.0) << "the last note runs to the clip's end";
    auto later = MidiClipService::transform ({ chord[2] }, { MidiFunction::Legato }, 4.0);
    EXPECT_DOUBLE_EQ (later[0].lengthBeats, 4.0) << "or keeps a later end";

    MidiFunctionParams transpose { MidiFunction::Transpose };
    transpose.semitones = 12;
    auto up = MidiClipService::transform (chord, transpose, 4.0);
    EXPECT_EQ (up[3].pitch, 127);
    EXPECT_EQ (up[0].pitch, 72);
    EXPECT_EQ (up[0].index, 0);

    MidiFunctionParams fixed { MidiFunction::FixedLength };
    fixed.length = 0.0;
    EXPECT_DOUBLE_EQ (MidiClipService::transform (chord, fixed, 4.0)[0].lengthBeats, 1.0 / 48.0);

    MidiFunctionParams scale { MidiFunction::ScaleVelocity };
    scale.amount = 1.3; // 100 x 1.3 = 130 -> 127; 25 x 0.5 = 12.5 -> 12 (halves to even)
    EXPECT_EQ (MidiClipService::transform (chord, scale, 4.0)[0].velocity, 127);
    scale.amount = 0.5;
    EXPECT_EQ (MidiClipService::transform ({ { 0, 60, 0, 1, 25, {} } }, scale, 4.0)[0].velocity, 12);

    for (auto function : { MidiFunction::HumanizeTiming, MidiFunction::HumanizeVelocity })
    {
        MidiFunctionParams human { function };
        human.amount = function == MidiFunction::HumanizeTiming ? 0.1 : 20.0;
        human.seed = -7;
        auto a = MidiClipService::transform (chord, human, 4.0);
        auto b = MidiClipService::transform (chord, human, 4.0);
        bool changed = false;
        for (size_t i = 0; i < chord.size(); ++i)
        {
            EXPECT_EQ (a[i].startBeats, b[i].startBeats);
            EXPECT_EQ (a[i].velocity, b[i].velocity);
            EXPECT_GE (a[i].startBeats, 0.0);
            EXPECT_LE (std::abs (a[i].startBeats - chord[i].startBeats), 0.1);
            EXPECT_LE (std::abs (a[i].velocity - chord[i].velocity), 20);
            changed = changed || a[i].startBeats != chord[i].startBeats || a[i].velocity != chord[i].velocity;
        }
        EXPECT_TRUE (changed) << (int)function;
    }

    struct Duplicates
    {
        double secondStart;
        int secondPitch;
        size_t kept;
    };
    for (auto c : { Duplicates { 1.005, 60, 1 }, Duplicates { 1.01, 60, 2 }, Duplicates { 1.0, 62, 2 } })
        EXPECT_EQ (
            MidiClipService::transform ({ { 0, 60, 1.0, 1, 100, {} }, { 1, c.secondPitch, c.secondStart, 1, 100, {} } },
                                        { MidiFunction::DeleteDuplicates }, 4.0)
                .size(),
            c.kept)
            << c.secondStart;

    EXPECT_EQ (MidiClipService::functionName (MidiFunction::DeleteDuplicates), "Delete duplicate notes");
    EXPECT_EQ (MidiClipService::functionName (static_cast<MidiFunction> (42)), "");
}

TEST_F (MidiClipServiceTest, ApplyFunctionWritesBackUnderItsName)
{
    const auto clip = newClip();
    addNotes (clip, { { 0, 60, 1.0, 1.0, 100, {} }, { 0, 60, 1.005, 1.0, 100, {} }, { 0, 62, 2.0, 1.0, 100, {} } });

    EXPECT_EQ (nq::test::messageOf (service->applyFunction (clip, { MidiFunction::Transpose }, { 9 })),
               "There are no notes in the clip.");

    MidiFunctionParams transpose { MidiFunction::Transpose };
    transpose.semitones = -2;
    ASSERT_TRUE (service->applyFunction (clip, transpose, { 2 }));
    EXPECT_EQ (std::get<0> (notesOf (clip)[2]), 60);
    EXPECT_EQ (undoNames()[undoNames().size() - 1], "Transpose");

    const auto steps = undoNames().size();
    ASSERT_TRUE (service->applyFunction (clip, { MidiFunction::DeleteDuplicates }, { 0, 2 }));
    EXPECT_EQ (undoNames().size(), steps) << "nothing to remove, no undo step";
    ASSERT_TRUE (service->applyFunction (clip, { MidiFunction::DeleteDuplicates }, {}));
    EXPECT_EQ (notesOf (clip), (std::vector<NoteTuple> { { 60, 1.0, 1.0, 100 }, { 60, 2.0, 1.0, 100 } }));
    EXPECT_EQ (undoNames()[undoNames().size() - 1], "Delete note");
}

TEST_F (MidiClipServiceTest, ControllerTypesNameAndBoundValues)
{
    namespace ct = nq::services::controllerTypes;
    EXPECT_EQ (ct::maxValue (4101), 16383);
    EXPECT_EQ (ct::maxValue (4103), 127);
    EXPECT_EQ (ct::maxValue (7), 127);
    EXPECT_EQ (ct::defaultValue (4101), 8192);
    EXPECT_EQ (ct::defaultValue (64), 0);
    EXPECT_EQ (ct::name (7), juce::String ("CC7 (") + juce::MidiMessage::getControllerName (7) + ")");
    EXPECT_EQ (ct::name (64), "Sustain (CC64)");
    ASSERT_EQ (juce::MidiMessage::getControllerName (3), nullptr);
    EXPECT_EQ (ct::name (3), "CC3");
    EXPECT_EQ (ct::name (4101), "Pitch bend");
}

TEST_F (MidiClipServiceTest, ControllerEventsAreClampedDrawnAndChanged)
{
    const auto clip = newClip();
    auto events = [&]
    {
        std::vector<std::tuple<int, double, int>> result;
        const auto info = service->getClip (clip);
        for (auto& e : info->controllers)
            result.emplace_back (e.type, e.beat, e.value);
        std::sort (result.begin(), result.end());
        return result;
    };
    using Events = std::vector<std::tuple<int, double, int>>;

    ASSERT_TRUE (controllers->addControllerEvent (clip, 4101, -1.0, 20000));
    ASSERT_TRUE (controllers->addControllerEvent (clip, 4101, 0.5, -5));
    EXPECT_EQ (events(), (Events { { 4101, 0.0, 16383 }, { 4101, 0.5, 0 } }));
    EXPECT_EQ (undoNames()[undoNames().size() - 1], "Set controller");

    ASSERT_TRUE (controllers->replaceControllerEvents (clip, 4101, 0.0, 4.0, {}));
    for (auto beat : { 1.0, 1.75, 2.0 })
        ASSERT_TRUE (controllers->addControllerEvent (clip, 1, beat, 10));
    ASSERT_TRUE (controllers->addControllerEvent (clip, 7, 1.5, 10));
    ASSERT_TRUE (controllers->replaceControllerEvents (clip, 1, 1.0, 2.0, { { 1.0, 20 }, { 1.5, 200 }, { 2.0, 30 } }));
    EXPECT_EQ (events(), (Events { { 1, 1.0, 20 }, { 1, 1.5, 127 }, { 1, 2.0, 10 }, { 1, 2.0, 30 }, { 7, 1.5, 10 } }));
    EXPECT_EQ (undoNames()[undoNames().size() - 1], "Draw controller");

    ASSERT_TRUE (controllers->removeControllerEvents (clip, 64, 0.0, 4.0));
    EXPECT_EQ (events().size(), 5u) << "only other types in range";

    ASSERT_TRUE (controllers->addControllerEvent (clip, 4101, 3.0, 8192));
    const auto snapshot = service->getClip (clip)->controllers;
    for (auto& e : snapshot)
    {
        if (e.type == 4101 || e.type == 7)
        {
            ASSERT_TRUE (controllers->setControllerEvent (clip, e.index, e.type == 7 ? -2.0 : e.beat, 300));
        }
    }
    EXPECT_EQ (
        events(),
        (Events {
            { 1, 1.0, 20 }, { 1, 1.5, 127 }, { 1, 2.0, 10 }, { 1, 2.0, 30 }, { 7, 0.0, 127 }, { 4101, 3.0, 300 } }));
    EXPECT_EQ (undoNames()[undoNames().size() - 1], "Change controller");

    const auto names = undoNames();
    for (int bad : { -1, 6 })
    {
        EXPECT_EQ (nq::test::messageOf (controllers->setControllerEvent (clip, bad, 0, 0)),
                   "Controller event not found.");
        EXPECT_EQ (nq::test::messageOf (controllers->removeControllerEvent (clip, bad)), "Controller event not found.");
    }
    EXPECT_EQ (nq::test::messageOf (controllers->addControllerEvent ("1", 1, 0, 0)), "MIDI clip not found.");
    EXPECT_EQ (undoNames(), names);

    ASSERT_TRUE (controllers->removeControllerEvent (clip, 0));
    EXPECT_EQ (events().size(), 5u);
    EXPECT_EQ (undoNames()[undoNames().size() - 1], "Delete controller");
}
