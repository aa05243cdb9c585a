/*
 * Sends key presses straight to the grid and checks whether they are handled, which undo step
 * appears and what notes and selection remain. press() covers the first two and lets the grid
 * reload, so notes can be read right after it; selectNotes() sets the selection that a key acts
 * on. Notes are named by pitch and start and looked up anew, because an index can belong to
 * another note after an edit. The arithmetic behind duplicate and paste is also checked directly,
 * through duplicateShift and pasteTarget.
 */
#include "NoteGridFixture.h"

using nq::test::NoteTuple;
using nq::ui::NoteGrid;
using Notes = std::vector<NoteTuple>;

namespace
{
constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;

juce::KeyPress key (int code, int mods = 0) { return juce::KeyPress (code, juce::ModifierKeys (mods), 0); }
} // namespace

class NoteGridKeyboardTest : public nq::test::NoteGridTest
{
protected:
    /** Presses the key; checks it was handled and made exactly the expected undo steps (none for an empty name). */
    void press (juce::KeyPress k, const juce::String& undoName)
    {
        const auto before = undoNames().size();
        // A key can be handled without changing anything, such as an arrow with nothing selected,
        // so this is expected even where undoName is empty.
        EXPECT_TRUE (grid->keyPressed (k)) << k.getTextDescription();
        settle();
        EXPECT_EQ (undoNames().size(), before + (undoName.isEmpty() ? 0 : 1)) << k.getTextDescription();
        if (undoName.isNotEmpty())
        {
            EXPECT_EQ (nq::test::lastOf (undoNames()), undoName);
        }
    }

    void selectNotes (std::initializer_list<std::pair<int, double>> which)
    {
        nq::ui::NoteEditing::Selection selection;
        for (auto [pitch, start] : which)
            selection.insert (indexOf (pitch, start));
        grid->getEditing().setSelection (selection);
    }
};

TEST_F (NoteGridKeyboardTest, ArrowsTransposeAndMoveTheSelectionWithinTheirLimits)
{
    addNotes ({ { 0, 127, 0.1, 1, 100, {} }, { 0, 5, 2.0, 1, 100, {} }, { 0, 60, 3.0, 1, 100, {} } });

    struct Case
    {
        std::pair<int, double> note;
        juce::KeyPress key;
        const char* undo;
        NoteTuple after;
    };
    // The cases run in order on the same notes: 60 becomes 61 and then 73, so their order matters.
    // A limit shortens a move instead of refusing it: 5 taken down an octave stops at 0, and 0.1
    // taken left by a quarter beat stops at 0.0. Shift makes the step 12 semitones; Ctrl leaves
    // the arrows as they are.
    const Case cases[] = {
        // Sent as an edit, but the project's history keeps no step that changes nothing.
        { { 127, 0.1 }, key (juce::KeyPress::upKey), "", { 127, 0.1, 1, 100 } },
        { { 127, 0.1 }, key (juce::KeyPress::leftKey), "Move notes", { 127, 0.0, 1, 100 } },
        { { 5, 2.0 }, key (juce::KeyPress::downKey, shift), "Transpose", { 0, 2.0, 1, 100 } },
        { { 60, 3.0 }, key (juce::KeyPress::upKey, ctrl), "Transpose", { 61, 3.0, 1, 100 } },
        { { 61, 3.0 }, key (juce::KeyPress::upKey, shift), "Transpose", { 73, 3.0, 1, 100 } },
        { { 73, 3.0 }, key (juce::KeyPress::rightKey), "Move notes", { 73, 3.25, 1, 100 } },
        { { 73, 3.25 }, key (juce::KeyPress::leftKey, ctrl), "Move notes", { 73, 3.0, 1, 100 } },
    };

    for (const auto& c : cases)
    {
        selectNotes ({ c.note });
        press (c.key, c.undo);
        // The reload selects the edited note again.
        ASSERT_EQ (grid->getEditing().getSelectedNotes().size(), 1u) << c.key.getTextDescription();
        const auto n = grid->getEditing().getSelectedNotes().front();
        EXPECT_EQ (NoteTuple (n.pitch, n.startBeats, n.lengthBeats, n.velocity), c.after) << c.key.getTextDescription();
    }

    grid->getEditing().setSelection ({});
    for (auto code :
         { juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::leftKey, juce::KeyPress::rightKey })
        press (key (code), {});
}

TEST_F (NoteGridKeyboardTest, LetterShortcutsNeedExactlyCtrl)
{
    addNotes ({ { 0, 60, 0.0, 1, 100, {} }, { 0, 62, 1.0, 1, 100, {} } });

    // Returning false leaves the key to the parent components, so a near miss must not be
    // swallowed.
    EXPECT_FALSE (grid->keyPressed (key ('a', ctrl | shift)));
    EXPECT_FALSE (grid->keyPressed (key ('a')));
    EXPECT_TRUE (grid->getSelectedNotes().empty());
    press (key ('a', ctrl), {});
    EXPECT_EQ (grid->getSelectedNotes(), (std::vector<int> { 0, 1 }));

    EXPECT_FALSE (grid->keyPressed (key (juce::KeyPress::deleteKey, shift)));
    EXPECT_FALSE (grid->keyPressed (key ('q', ctrl)));
    EXPECT_EQ (notes().size(), 2u);
}

TEST_F (NoteGridKeyboardTest, DeleteAndBackspaceEmptyTheSelection)
{
    addNotes ({ { 0, 60, 0.0, 1, 100, {} }, { 0, 62, 1.0, 1, 100, {} }, { 0, 64, 2.0, 1, 100, {} } });
    selectNotes ({ { 60, 0.0 }, { 62, 1.0 } });
    // The step's name is plural for two notes and singular for the single one deleted below.
    press (key (juce::KeyPress::deleteKey), "Delete notes");
    EXPECT_EQ (notes(), (Notes { { 64, 2.0, 1, 100 } }));
    // Note 64 now has index 0, which was selected before.
    EXPECT_TRUE (grid->getSelectedNotes().empty());

    selectNotes ({ { 64, 2.0 } });
    press (key (juce::KeyPress::backspaceKey), "Delete note");
    EXPECT_TRUE (notes().empty());
    press (key (juce::KeyPress::deleteKey), {});
}

TEST_F (NoteGridKeyboardTest, CutCopyAndPasteUseTheGridsOwnClipboard)
{
    addNotes ({ { 0, 60, 1.0, 1, 100, {} }, { 0, 64, 1.5, 0.5, 80, {} }, { 0, 70, 3.0, 1, 100, {} } });

    // Nothing selected: cut and copy keep the clipboard and delete nothing.
    press (key ('x', ctrl), {});
    press (key ('c', ctrl), {});
    EXPECT_TRUE (grid->getClipboard().empty());
    press (key ('v', ctrl), {});

    selectNotes ({ { 60, 1.0 }, { 64, 1.5 } });
    press (key ('c', ctrl), {});
    EXPECT_EQ (grid->getClipboard().size(), 2u);

    // Without a play head the earliest note lands on 0; pasting twice stacks two copies.
    press (key ('v', ctrl), "Paste notes");
    // Both copies move by -1.0, the distance from the earliest note to 0, so 64 keeps its
    // half-beat gap: 1.5 becomes 0.5.
    EXPECT_EQ (selectedNotes(), (Notes { { 60, 0.0, 1, 100 }, { 64, 0.5, 0.5, 80 } }));
    press (key ('v', ctrl), "Paste notes");
    EXPECT_EQ (notes().size(), 7u);

    // With a play head: the grid line nearest to it.
    grid->setPlayheadBeats (2.13);
    press (key ('v', ctrl), "Paste notes");
    EXPECT_EQ (selectedNotes(), (Notes { { 60, 2.25, 1, 100 }, { 64, 2.75, 0.5, 80 } }));

    selectNotes ({ { 70, 3.0 } });
    // A cut fills the clipboard and then deletes, and its undo step bears the delete's name. The
    // two notes copied earlier are replaced on the clipboard.
    press (key ('x', ctrl), "Delete note");
    EXPECT_TRUE (grid->getSelectedNotes().empty());
    ASSERT_EQ (grid->getClipboard().size(), 1u);
    EXPECT_EQ (grid->getClipboard().front().pitch, 70);
    EXPECT_EQ (notes().size(), 8u);
}

TEST_F (NoteGridKeyboardTest, DuplicateClearsTheSelectionsSpanInWholeGridSteps)
{
    struct Case
    {
        double grid;
        std::vector<std::pair<double, double>> notes; // start, length
        double shift;
    };
    // The shift is the span from the first start to the last end, rounded up to whole steps: a
    // length of 0.3 on a 0.25 grid takes 1.2 steps, so 2, which is 0.5.
    const Case cases[] = {
        { 1.0, { { 0.0, 1.0 }, { 3.0, 1.0 } }, 4.0 }, // exactly one bar: four steps, not five
        { 0.25, { { 1.0, 0.3 } }, 0.5 },
        { 0.25, { { 1.0, 0.01 } }, 0.25 },
        { 0.0, { { 1.0, 0.0005 } }, 0.001 }, // a zero grid still moves by the smallest step
        { 1.0 / 3.0, { { 0.0, 1.0 } }, 1.0 },
    };

    for (const auto& c : cases)
    {
        std::vector<nq::services::EditableNote> notes;
        for (auto [start, length] : c.notes)
            notes.push_back ({ 0, 60, start, length, 100, {} });
        // The tolerance is for grids such as a third of a beat, which a double cannot hold
        // exactly.
        EXPECT_NEAR (NoteGrid::duplicateShift (notes, c.grid), c.shift, 1e-12) << c.grid;
    }

    EXPECT_DOUBLE_EQ (NoteGrid::pasteTarget (std::nullopt, 0.25), 0.0);
    // Halfway goes to the later line: 1.125 is 4.5 steps and lands on 5, while 1.12 is 4.48 and
    // lands on 4.
    EXPECT_DOUBLE_EQ (NoteGrid::pasteTarget (1.125, 0.25), 1.25);
    EXPECT_DOUBLE_EQ (NoteGrid::pasteTarget (1.12, 0.25), 1.0);
    EXPECT_DOUBLE_EQ (NoteGrid::pasteTarget (0.0004, 0.0), 0.0);
}

TEST_F (NoteGridKeyboardTest, CtrlDDuplicatesBehindTheSelectionAndSelectsTheCopies)
{
    addNotes ({ { 0, 60, 0.0, 1, 100, {} }, { 0, 64, 3.0, 1, 90, {} }, { 0, 40, 2.0, 1, 100, {} } });
    grid->setGridBeats (1.0);
    selectNotes ({ { 60, 0.0 }, { 64, 3.0 } });
    press (key ('d', ctrl), "Duplicate notes");
    // The selection spans 0.0 to 4.0, so both copies move by 4 beats and keep their distance. The
    // unselected note at 2.0 lies inside the span but is not among the copies.
    EXPECT_EQ (selectedNotes(), (Notes { { 60, 4.0, 1, 100 }, { 64, 7.0, 1, 90 } }));

    grid->getEditing().setSelection ({});
    press (key ('d', ctrl), {});
}
