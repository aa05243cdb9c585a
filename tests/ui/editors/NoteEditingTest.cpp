/*
 * Tests the model that holds the key editor's selection and sends note edits to the clip service.
 * An edit goes to the service first, and the model sees the result when setClip hands it a new
 * snapshot. After a successful edit the notes sent are looked up again in that snapshot, since
 * their indices may have changed; otherwise the selection is carried over by index. The fixture's
 * reload plays the owner's part, so a test decides when the model catches up.
 */
#include "NoteGridFixture.h"

#include "nq/services/midi/MidiClipService.h"
#include "nq/test/LogCapture.h"
#include "nq/ui/editors/NoteEditing.h"

using nq::services::EditableNote;
using nq::services::MidiClipInfo;
using nq::ui::NoteEditing;
using Selection = NoteEditing::Selection;

/** The model on the real clip service over a 4-beat clip; reloads are done by hand, as the owner would. */
class NoteEditingTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        clips = std::make_unique<nq::services::MidiClipService> (*projectService);
        clipId = *clips->createEmptyClip (addTrack ("Keys"), 0.0, 2.0);
        model = std::make_unique<NoteEditing> (*clips);
        model->onSelectionChanged = [this] { ++selectionCalls; };
        model->onError = [this] (const juce::String& message) { errors.add (message); };
    }

    // The model was built with a reference to the clip service and has to go before it.
    void TearDown() override
    {
        model.reset();
        clips.reset();
        ServicesTest::TearDown();
    }

    // Goes to the service directly and not through the model, so the model has no sent notes to
    // look for at the next reload. It adds an undo step, which is why tests take their undo count
    // afterwards.
    void setUpNotes (std::vector<EditableNote> notes)
    {
        ASSERT_TRUE (clips->addNotes (clipId, notes, "Setup"));
        reload();
    }
    void reload() { model->setClip (*clips->getClip (clipId)); }

    /** The selected notes as (pitch, start) pairs. */
    std::vector<std::pair<int, double>> selected() const
    {
        std::vector<std::pair<int, double>> result;
        for (const auto& note : model->getSelectedNotes())
            result.emplace_back (note.pitch, note.startBeats);
        return result;
    }

    std::unique_ptr<nq::services::MidiClipService> clips;
    std::unique_ptr<NoteEditing> model;
    juce::String clipId;
    int selectionCalls = 0;
    juce::StringArray errors;
};

TEST_F (NoteEditingTest, SelectionCallsBackOnlyWhenItChanges)
{
    setUpNotes ({ { 0, 60, 0.0, 1, 100, {} }, { 0, 62, 1.0, 1, 100, {} }, { 0, 64, 2.0, 1, 100, {} } });
    selectionCalls = 0;

    struct Step
    {
        std::function<void()> action;
        Selection after;
        int calls;
    };
    // The steps share one model, so each expected selection is the starting point of the next
    // step. Setting {1} again or adding 2 twice changes nothing and must not call back. Dropping
    // the clip empties the selection with one call, and selecting all without a clip has nothing
    // to change.
    const Step steps[] = {
        { [&] { model->selectOnly (1); }, { 1 }, 1 },    { [&] { model->setSelection ({ 1 }); }, { 1 }, 0 },
        { [&] { model->add (2); }, { 1, 2 }, 1 },        { [&] { model->add (2); }, { 1, 2 }, 0 },
        { [&] { model->toggle (1); }, { 2 }, 1 },        { [&] { model->toggle (0); }, { 0, 2 }, 1 },
        { [&] { model->selectAll(); }, { 0, 1, 2 }, 1 }, { [&] { model->setClip (std::nullopt); }, {}, 1 },
        { [&] { model->selectAll(); }, {}, 0 },
    };

    for (size_t i = 0; i < std::size (steps); ++i)
    {
        selectionCalls = 0;
        steps[i].action();
        EXPECT_EQ (model->getSelection(), steps[i].after) << "step " << i;
        EXPECT_EQ (selectionCalls, steps[i].calls) << "step " << i;
    }
}

TEST_F (NoteEditingTest, SelectedNotesComeInTheClipsOrder)
{
    setUpNotes ({ { 0, 60, 0.0, 1, 100, {} }, { 0, 62, 1.0, 1, 100, {} }, { 0, 64, 2.0, 1, 100, {} } });
    // Given as 2, 0 but returned as 0, 2: the order of selecting does not matter.
    model->setSelection ({ 2, 0 });
    EXPECT_EQ (selected(), (std::vector<std::pair<int, double>> { { 60, 0.0 }, { 64, 2.0 } }));

    model->setClip (std::nullopt);
    EXPECT_TRUE (model->getSelectedNotes().empty());
}

TEST_F (NoteEditingTest, EditedNotesAreReselectedAfterTheReloadEvenWhenReordered)
{
    setUpNotes ({ { 0, 60, 1.0, 1, 100, {} }, { 0, 62, 2.0, 1, 100, {} } });
    model->selectOnly (1);
    model->changeSelection ([] (EditableNote& n) { n.startBeats = 3.0; }, "Move notes");
    reload();
    EXPECT_EQ (selected(), (std::vector<std::pair<int, double>> { { 62, 3.0 } }));
    EXPECT_EQ (nq::test::lastOf (undoNames()), "Move notes");

    // New notes are sorted in by start: the pasted one takes index 0 and the old ones move up.
    model->addNotes ({ { 1, 70, 0.5, 1, 100, {} } }, "Paste notes");
    reload();
    EXPECT_EQ (selected(), (std::vector<std::pair<int, double>> { { 70, 0.5 } }));
    EXPECT_EQ (model->getSelection(), (Selection { 0 }));
    EXPECT_EQ (nq::test::lastOf (undoNames()), "Paste notes");
}

TEST_F (NoteEditingTest, ReselectionMatchesEachPendingNoteOnce)
{
    setUpNotes ({ { 0, 50, 0.0, 1, 100, {} }, { 0, 60, 1.0, 1, 100, {} }, { 0, 60, 1.0, 1, 100, {} } });
    const auto before = undoNames().size();

    struct Case
    {
        const char* what;
        std::vector<EditableNote> sent;
        std::vector<std::pair<int, double>> reselected;
    };
    // A sent note is found again only if the service stored it as sent. The 72 was sent at -1.0
    // and stored at 0, so it is not matched, while the 74 beside it is. Clip contents pile up from
    // case to case, so each case uses pitches of its own.
    const Case cases[] = {
        { "two identical notes both come back, each once",
          { { -1, 70, 2.0, 1, 100, {} }, { -1, 70, 2.0, 1, 90, {} } },
          { { 70, 2.0 }, { 70, 2.0 } } },
        { "a start clamped to 0 finds no partner",
          { { -1, 72, -1.0, 1, 100, {} }, { -1, 74, 0.5, 1, 100, {} } },
          { { 74, 0.5 } } },
        { "a length raised to 1/48 finds no partner", { { -1, 76, 1.0, 0.0, 100, {} } }, {} },
    };

    for (const auto& c : cases)
    {
        // Index 0 is selected beforehand so that a fallback to indices would show. The last case
        // expects an empty selection: a successful edit without a match does not bring the old
        // index back.
        model->setSelection ({ 0 });
        model->addNotes (c.sent, "Paste notes");
        reload();
        EXPECT_EQ (selected(), c.reselected) << c.what;
    }
    EXPECT_EQ (undoNames().size(), before + std::size (cases));
    EXPECT_TRUE (errors.isEmpty());
}

TEST_F (NoteEditingTest, AFailureLogsReportsAndLeavesReselectionByIndex)
{
    setUpNotes ({ { 0, 60, 0.0, 1, 100, {} }, { 0, 62, 1.0, 1, 100, {} } });
    model->selectOnly (1);
    const auto before = undoNames();
    nq::test::LogCapture log;

    // Index 7 does not exist, so the service refuses the call. The message goes to the log with
    // its prefix and to onError without it, and no undo step is made.
    model->updateNotes ({ { 7, 64, 0.0, 1, 100, {} } }, "Move notes");
    EXPECT_EQ (errors, juce::StringArray ("Note not found."));
    EXPECT_EQ (log.take(), "Key Editor: Note not found.\n");
    EXPECT_EQ (undoNames(), before);

    // A note elsewhere now sits at index 1's place in time; the selection is carried by index anyway.
    ASSERT_TRUE (clips->updateNotes (clipId, { { 1, 40, 3.0, 1, 100, {} } }, "Outside"));
    // Had the failed call left its note of pitch 64 waiting to be matched, this reload would find
    // no partner and drop the selection.
    reload();
    EXPECT_EQ (model->getSelection(), (Selection { 1 }));
}

TEST_F (NoteEditingTest, ReloadKeepsIndicesForTheSameClipOnlyAndDropsThoseBeyondTheEnd)
{
    setUpNotes ({ { 0, 60, 0.0, 1, 100, {} }, { 0, 62, 1.0, 1, 100, {} }, { 0, 64, 2.0, 1, 100, {} } });
    model->setSelection ({ 0, 2 });
    // Removing index 1 leaves indices 0 and 1. The selected 2 is now past the end and is dropped;
    // the selection does not follow its note, 64, to index 1.
    ASSERT_TRUE (clips->removeNotes (clipId, { 1 }));
    reload();
    EXPECT_EQ (model->getSelection(), (Selection { 0 }));

    auto other = *clips->getClip (*clips->createEmptyClip (addTrack ("Bass"), 0.0, 2.0));
    // The second clip needs notes so that index 0 would be valid in it; the empty selection then
    // comes from the change of clip and not from a missing index. The snapshot taken before has no
    // notes yet, so the clip is fetched again below.
    ASSERT_TRUE (clips->addNotes (other.clipId, { { 0, 30, 0, 1, 100, {} }, { 0, 31, 1, 1, 100, {} } }, "Setup"));
    model->setClip (*clips->getClip (other.clipId));
    EXPECT_TRUE (model->getSelection().empty());
}

TEST_F (NoteEditingTest, EmptyCallsSendNothingAndMakeNoUndoStep)
{
    setUpNotes ({ { 0, 60, 0.0, 1, 100, {} } });
    const auto before = undoNames();

    model->addNotes ({}, "Paste notes");
    model->updateNotes ({}, "Move notes");
    // Nothing has been selected since the setup, so the change has no notes to work on and the
    // clip keeps its pitch.
    model->changeSelection ([] (EditableNote& n) { n.pitch = 0; }, "Transpose");
    EXPECT_FALSE (model->removeNotes ({}));
    EXPECT_FALSE (model->removeSelection());

    // A model that was not given a clip ignores edits quietly: no error is reported and removal
    // returns false.
    NoteEditing noClip (*clips);
    noClip.addNotes ({ { -1, 60, 0, 1, 100, {} } }, "Insert note");
    noClip.addChord ({ 60, 64 }, 0.0, 1.0, 100);
    EXPECT_FALSE (noClip.removeNotes ({ 0 }));

    EXPECT_EQ (undoNames(), before);
    EXPECT_TRUE (errors.isEmpty());
}

TEST_F (NoteEditingTest, DeletesAndChordsAreOneStepEachNamedByTheService)
{
    setUpNotes ({ { 0, 60, 0.0, 1, 100, {} }, { 0, 62, 1.0, 1, 100, {} }, { 0, 64, 2.0, 1, 100, {} } });
    model->setSelection ({ 0, 2 });
    EXPECT_TRUE (model->removeSelection());
    EXPECT_EQ (undoNames()[undoNames().size() - 1], "Delete notes");
    // There is no reload in between, so the model still holds three notes. The index goes to the
    // service, where 0 is now the one note left, the 62.
    EXPECT_TRUE (model->removeNotes ({ 0 }));
    EXPECT_EQ (undoNames()[undoNames().size() - 1], "Delete note");

    reload();
    model->addChord ({ 60, 64, 67 }, 1.0, 2.0, 90);
    EXPECT_EQ (undoNames()[undoNames().size() - 1], "Insert chord");
    EXPECT_EQ (clips->getClip (clipId)->notes.size(), 3u);

    // Unlike an empty addNotes, an empty chord is passed on, and the refusal comes back as an
    // error.
    model->addChord ({}, 1.0, 2.0, 90);
    EXPECT_EQ (errors, juce::StringArray ("Empty chord."));
}
