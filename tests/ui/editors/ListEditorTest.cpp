/*
 * Checks the list editor's table against a real clip service and timeline: how notes become sorted
 * rows, how typed cell text becomes one undoable edit, and how rows are deleted. Each shown note
 * carries its index in the clip, because table order and clip order can differ, and edits and
 * deletes must go by that index. Changes made through the service reach the editor when pending
 * messages are delivered, or at once through reload. The fixture collects the editor's error
 * messages, so a test can tell a silent refusal from a reported failure.
 */
#include "nq/services/midi/MidiClipService.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/te/model/MidiClip.h"
#include "nq/ui/editors/ListEditor.h"

#include "MapsTestSupport.h"
#include "MouseGestures.h"
#include "ServicesFixture.h"
#include "nq/test/Snapshots.h"

#include "nq/test/LogCapture.h"

namespace
{
using nq::services::EditableNote;
using nq::test::messageOf;
using nq::ui::ListEditor;

/** A list editor 600 x 300 px over real services at 120 BPM, on a clip "Riff" from 1 s (beat 2)
    to 3 s; errors are collected. */
class ListEditorTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        midiClips = std::make_unique<nq::services::MidiClipService> (*projectService);
        timeline = std::make_unique<nq::services::TimelineService> (*projectService);
        // The tempo is set before the clip is made because the clip is placed in seconds: at 120
        // BPM, 1.0 s is beat 2 and the length of 2.0 s is four beats. The position tests count on
        // that offset of two beats.
        timeline->setTempoBpm (120.0);
        keys = &addTrack ("Keys");
        auto id = midiClips->createEmptyClip (*keys, 1.0, 2.0);
        ASSERT_TRUE (id) << messageOf (id);
        clipId = *id;
        midiClips->findClip (clipId)->setName ("Riff");
        editor = std::make_unique<ListEditor> (*midiClips, *timeline);
        editor->setSize (600, 300);
        editor->onError = [this] (const juce::String& message) { errors.add (message); };
    }

    // The editor was given references to both services, so it goes first; the services were built
    // on the project service and go before the base fixture finishes.
    void TearDown() override
    {
        editor.reset();
        timeline.reset();
        midiClips.reset();
        ServicesTest::TearDown();
    }

    /** Adds the notes (pitch, start) in this order, then opens the clip. */
    void open (std::initializer_list<std::pair<int, double>> notes)
    {
        for (auto [pitch, start] : notes)
            ASSERT_TRUE (midiClips->addNote (clipId, pitch, start, 0.5, 100));
        editor->setClip (clipId);
    }

    // Collects one column's text from top to bottom in table order. The row count comes from the
    // editor's notes, so it follows the last reload and not the clip itself.
    juce::StringArray column (int id) const
    {
        juce::StringArray texts;
        for (int row = 0; row < (int)editor->getNotes().size(); ++row)
            texts.add (editor->getCellText (row, id));
        return texts;
    }

    std::unique_ptr<nq::services::MidiClipService> midiClips;
    std::unique_ptr<nq::services::TimelineService> timeline;
    std::unique_ptr<ListEditor> editor;
    // Points at the track that addTrack returned and does not own it. Once a test has called
    // deleteTrack the pointer must not be used again.
    nq::te::AudioTrack* keys = nullptr;
    juce::String clipId;
    juce::StringArray errors;
};

TEST_F (ListEditorTest, RowsAreSortedByStartThenPitchAndTheTitleCountsTheNotes)
{
    EXPECT_TRUE (editor->getEmptyLabel().isVisible());
    EXPECT_FALSE (editor->getTable().isVisible());
    editor->setClip (clipId);
    // The bytes c2 b7 are the middle dot in UTF-8, so the text has to go through fromUTF8 and not
    // the plain char constructor.
    EXPECT_EQ (editor->getTitleLabel().getText(), juce::String::fromUTF8 ("Riff \xc2\xb7 0 notes"));
    ASSERT_TRUE (midiClips->addNote (clipId, 64, 1.0, 0.5, 100));
    nq::test::deliverPendingMessages();
    EXPECT_EQ (editor->getTitleLabel().getText(), juce::String::fromUTF8 ("Riff \xc2\xb7 1 note"));

    // Added out of order on purpose. The note at 0.0 must move to the top, and the two notes of
    // pitch 60 at 1.0 must come before the 64 that was added first. Their velocities, 90 then 70,
    // tell them apart and show that the sort is stable.
    for (auto [pitch, start, velocity] :
         { std::tuple { 60, 1.0, 90 }, { 72, 0.0, 80 }, { 60, 1.0, 70 }, { 48, 2.25, 60 } })
        ASSERT_TRUE (midiClips->addNote (clipId, pitch, start, 0.25, velocity));
    nq::test::deliverPendingMessages();
    EXPECT_EQ (editor->getTitleLabel().getText(), juce::String::fromUTF8 ("Riff \xc2\xb7 5 notes"));
    EXPECT_EQ (editor->getTable().getNumRows(), 5);
    EXPECT_EQ (column (ListEditor::noteColumn),
               (juce::StringArray { "C4 (72)", "C3 (60)", "C3 (60)", "E3 (64)", "C2 (48)" }));
    EXPECT_EQ (column (ListEditor::velocityColumn), (juce::StringArray { "80", "90", "70", "100", "60" }))
        << "equal start and pitch keep the clip's order";
    // Bars and beats count from 1 and a beat has 480 ticks. The last note starts at 2.25 in the
    // clip, which is 2 + 2.25 = 4.25 in the project: bar 2, beat 1, and 0.25 * 480 = 120 ticks.
    EXPECT_EQ (column (ListEditor::positionColumn),
               (juce::StringArray { "001.03.000", "001.04.000", "001.04.000", "001.04.000", "002.01.120" }))
        << "project time: the clip starts on beat 3";
    EXPECT_EQ (column (ListEditor::lengthColumn)[0], "0.250");
    // Five rows end at index 4, and no column has the id 9; both requests must give empty text.
    EXPECT_EQ (editor->getCellText (5, ListEditor::noteColumn), "");
    EXPECT_EQ (editor->getCellText (0, 9), "");

    edit().deleteTrack (keys);
    editor->reload();
    EXPECT_TRUE (editor->getEmptyLabel().isVisible()) << "a vanished clip shows the help text";
    EXPECT_TRUE (errors.isEmpty()) << "without a message";
}

TEST (ListEditorNoteNames, NamesAndNumbersParseWithMiddleCAsC3)
{
    // A name's number is 12 * (octave + 2) plus its semitone, so C3 is 60, G8 is 120 + 7 = 127 and
    // C-2 is 0. Accidentals may cross a letter, as E#3 gives 65, but the result must stay within 0
    // to 127: Cb-2 would be -1 and is refused. The letter may have either case, while the flat
    // sign must be a small b. The cell's own form "C3 (60)" is accepted, and digits too long for
    // an int are refused.
    const std::pair<const char*, std::optional<int>> cases[] {
        { "c#3", 61 },
        { "Db3", 61 },
        { "DB3", std::nullopt },
        { "60", 60 },
        { "C3 (60)", 60 },
        { "  C3  ", 60 },
        { "G8", 127 },
        { "G#8 (128)", std::nullopt },
        { "128", std::nullopt },
        { "C", std::nullopt },
        { "C-2", 0 },
        { "B-3", std::nullopt },
        { "Cb-2", std::nullopt },
        { "H3", std::nullopt },
        { "C3x", std::nullopt },
        { "", std::nullopt },
        { "0", 0 },
        { "127", 127 },
        { "99999999999999999999", std::nullopt },
        { "C99999999999", std::nullopt },
        { "E#3", 65 },
    };
    for (auto [text, expected] : cases)
        EXPECT_EQ (ListEditor::parseNoteName (text), expected) << text;
}

TEST_F (ListEditorTest, EditsAreParsedPerColumnAndWrittenAsOneListEditorStep)
{
    open ({ { 60, 1.0 } });
    struct Case
    {
        int column;
        const char* text;
        bool accepted;
        int pitch;
        double start, length;
        int velocity;
    };
    // The cases run in order on one note, so each row expects what the rows before it left behind.
    // Refused text must leave all four values alone. Numbers out of range are pulled in: length
    // 0.001 becomes 1/48, velocity 200 becomes 127 and 0 becomes 1. Positions are project time, so
    // "2.1.240" is beat 4.5, less the clip's start at 2, which gives 2.5; "1.1" would give -2 and
    // stops at 0.
    const Case cases[] {
        { ListEditor::noteColumn, "c#3", true, 61, 1.0, 0.5, 100 },
        { ListEditor::noteColumn, "DB3", false, 61, 1.0, 0.5, 100 },
        { ListEditor::lengthColumn, "0.75", true, 61, 1.0, 0.75, 100 },
        { ListEditor::lengthColumn, "0,5", true, 61, 1.0, 0.5, 100 },
        { ListEditor::lengthColumn, "0.001", true, 61, 1.0, 1.0 / 48.0, 100 },
        { ListEditor::lengthColumn, "0", false, 61, 1.0, 1.0 / 48.0, 100 },
        { ListEditor::lengthColumn, "-1", false, 61, 1.0, 1.0 / 48.0, 100 },
        { ListEditor::lengthColumn, "1e999", false, 61, 1.0, 1.0 / 48.0, 100 }, // infinite
        { ListEditor::velocityColumn, " 200 ", true, 61, 1.0, 1.0 / 48.0, 127 },
        { ListEditor::velocityColumn, "0", true, 61, 1.0, 1.0 / 48.0, 1 },
        { ListEditor::velocityColumn, "1e2", false, 61, 1.0, 1.0 / 48.0, 1 },
        { ListEditor::velocityColumn, "+5", false, 61, 1.0, 1.0 / 48.0, 1 },
        { ListEditor::velocityColumn, "", false, 61, 1.0, 1.0 / 48.0, 1 },
        { ListEditor::velocityColumn, "99999999999999999999", true, 61, 1.0, 1.0 / 48.0, 127 },
        { ListEditor::positionColumn, "2.1.240", true, 61, 2.5, 1.0 / 48.0, 127 }, // beat 4.5 of the project
        { ListEditor::positionColumn, "1.1", true, 61, 0.0, 1.0 / 48.0, 127 }, // before the clip start
        { ListEditor::positionColumn, "0.1.0", false, 61, 0.0, 1.0 / 48.0, 127 },
        { 7, "5", false, 61, 0.0, 1.0 / 48.0, 127 },
    };
    for (const auto& c : cases)
    {
        const int before = undoNames().size();
        EXPECT_EQ (editor->editCell (0, c.column, c.text), c.accepted) << c.text;
        // Cutting off the names that were there before leaves just this edit's steps, so one
        // accepted edit must add exactly one and a refused edit none.
        auto steps = undoNames();
        steps.removeRange (0, before);
        EXPECT_EQ (steps, c.accepted ? juce::StringArray ("List Editor") : juce::StringArray()) << c.text;
        const auto note = midiClips->getClip (clipId)->notes.at (0);
        EXPECT_EQ (note.pitch, c.pitch) << c.text;
        EXPECT_NEAR (note.startBeats, c.start, 1e-9) << c.text;
        EXPECT_NEAR (note.lengthBeats, c.length, 1e-9) << c.text;
        EXPECT_EQ (note.velocity, c.velocity) << c.text;
    }
    // The cell rounds to three places: the stored length is still 1/48, about 0.02083.
    EXPECT_EQ (editor->getCellText (0, ListEditor::lengthColumn), "0.021");
    EXPECT_FALSE (editor->editCell (1, ListEditor::velocityColumn, "5")) << "no such row";
    EXPECT_TRUE (errors.isEmpty());
}

TEST_F (ListEditorTest, DeletingRemovesTheSelectedNotesByTheirClipIndices)
{
    // Equal starts keep the order of adding in the clip, but the table puts the lower pitch first.
    open ({ { 64, 1.0 }, { 60, 1.0 }, { 67, 0.0 }, { 62, 1.0 } });
    juce::Array<int> clipOrder, rowOrder;
    const auto before = midiClips->getClip (clipId).value();
    for (const auto& n : before.notes)
        clipOrder.add (n.pitch);
    for (const auto& n : editor->getNotes())
        rowOrder.add (n.pitch);
    ASSERT_EQ (rowOrder, (juce::Array<int> { 67, 60, 62, 64 }));
    // The test means something only if the two orders differ. The clip holds 67, 64, 60, 62, so
    // rows 1 and 3 are clip indices 2 and 1. Using row numbers as indices would delete 64 and 62
    // and leave 60 behind.
    ASSERT_NE (clipOrder, rowOrder);
    editor->selectRow (1);
    // The last argument keeps the rows already selected, so rows 1 and 3 are selected together.
    editor->getTable().selectRow (3, false, false);
    const int stepsBefore = undoNames().size();
    editor->deleteSelected();
    auto steps = undoNames();
    steps.removeRange (0, stepsBefore);
    EXPECT_EQ (steps, juce::StringArray ("Delete notes"));
    std::vector<int> left;
    const auto after = midiClips->getClip (clipId).value();
    for (const auto& n : after.notes)
        left.push_back (n.pitch);
    std::sort (left.begin(), left.end());
    EXPECT_EQ (left, (std::vector<int> { 62, 67 })) << "rows 1 and 3 were 60 and 64";
    EXPECT_EQ (editor->getTable().getNumSelectedRows(), 0) << "the selection is cleared";
    EXPECT_EQ (editor->getNotes().size(), 2u) << "reloaded at once";

    editor->deleteSelected();
    EXPECT_EQ (undoNames().size(), stepsBefore + 1) << "nothing selected, nothing done";

    // Two notes are left, 67 and 62, and row 1 is the 62. Deleting a single note gives the step
    // its singular name.
    editor->selectRow (1);
    editor->deleteKeyPressed (1);
    steps = undoNames();
    steps.removeRange (0, stepsBefore + 1);
    EXPECT_EQ (steps, juce::StringArray ("Delete note"));
    EXPECT_EQ (midiClips->getClip (clipId)->notes.size(), 1u);

    // A clip that vanished under the editor: the service's message, then the cleared reload.
    nq::test::LogCapture log;
    editor->selectRow (0);
    // No messages are delivered after the track goes, so the editor still shows its row as
    // selected and asks the service to delete a note from a clip that is gone.
    edit().deleteTrack (keys);
    editor->deleteSelected();
    EXPECT_EQ (errors, juce::StringArray ("MIDI clip not found."));
    EXPECT_EQ (log.take(), "");
    EXPECT_TRUE (editor->getEmptyLabel().isVisible());
}

TEST_F (ListEditorTest, CellsAreLabelsThatSelectTheirRowAndPutRefusedTextBack)
{
    open ({ { 60, 1.0 }, { 62, 0.0 }, { 64, 2.0 } });
    editor->resized();
    nq::test::MapsWindow window (*editor);
    auto& table = editor->getTable();
    // The rows by start are 62, 60, 64, so row 1 holds the note of pitch 60 although it was added
    // first.
    auto* cell = dynamic_cast<juce::Label*> (table.getCellComponent (ListEditor::velocityColumn, 1));
    ASSERT_NE (cell, nullptr);
    EXPECT_EQ (cell->getText(), "100");
    EXPECT_TRUE (cell->isEditableOnDoubleClick());
    EXPECT_FALSE (cell->isEditableOnSingleClick());

    // The label takes the mouse for its editing; a press on it still selects the row.
    nq::test::PeerMouse mouse (*editor);
    const auto centreOf = [&] (juce::Component& c)
    { return editor->getLocalPoint (&c, c.getLocalBounds().getCentre()); };
    mouse.click (centreOf (*cell));
    EXPECT_EQ (table.getSelectedRows().size(), 1);
    EXPECT_TRUE (table.isRowSelected (1));
    auto* other = table.getCellComponent (ListEditor::noteColumn, 2);
    ASSERT_NE (other, nullptr);
    mouse.click (centreOf (*other), nq::test::PeerMouse::left, juce::ModifierKeys::ctrlModifier);
    EXPECT_TRUE (table.isRowSelected (1));
    EXPECT_TRUE (table.isRowSelected (2));

    const int before = undoNames().size();
    // The synchronous notification runs the label's change handler before setText returns, so the
    // next line already sees the old value back in place.
    cell->setText ("loud", juce::sendNotificationSync);
    EXPECT_EQ (cell->getText(), "100") << "refused text is put back";
    EXPECT_EQ (undoNames().size(), before);
    cell->setText ("64", juce::sendNotificationSync);
    const int shownIndex = editor->getNotes()[1].index;
    EXPECT_EQ (midiClips->getClip (clipId)->notes.at ((size_t)shownIndex).velocity, 64) << "the note of row 1";
    // The accepted edit refreshes the table, yet the same label must come back. The checks after
    // this line go on using the pointer.
    EXPECT_EQ (table.getCellComponent (ListEditor::velocityColumn, 1), cell) << "cells are reused";
    EXPECT_EQ (cell->getText(), "64");

    const auto image = nq::test::paintComponent (*editor);
    EXPECT_TRUE (nq::test::saveSnapshot (image, "ListEditor"));
    const auto cellArea = editor->getLocalArea (cell, cell->getLocalBounds());
    ASSERT_TRUE (editor->getLocalBounds().contains (cellArea));
    // The pixel near the cell's top right corner serves as the background colour; if more than 2 %
    // of the cell differs from it, text was drawn there.
    EXPECT_GT (
        nq::test::shareDiffering (image, cellArea, image.getPixelAt (cellArea.getRight() - 2, cellArea.getY() + 1)),
        0.02)
        << "the changed velocity is written in its cell";
}
} // namespace
