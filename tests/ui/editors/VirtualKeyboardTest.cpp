/*
 * Checks the on-screen keyboard's scrolling, range label and layout without playing a note. Most
 * tests set a size first, because the width decides how many keys are visible and whether they are
 * widened. Notes run from 21 to 108, and the label names the lowest visible one, counting note 60
 * as C3.
 */
#include "MouseGestures.h"
#include "ServicesFixture.h"
#include "nq/test/Snapshots.h"

#include "nq/services/midi/MidiService.h"
#include "nq/ui/editors/VirtualKeyboard.h"

namespace
{
using nq::ui::VirtualKeyboard;

class VirtualKeyboardTest : public nq::test::ServicesTest
{
protected:
    // Declared before the keyboard that refers to it, so it is built first and destroyed last.
    // Both are built in the constructor, ahead of SetUp, so the base class must already have its
    // context by then.
    nq::services::MidiService midi { *context };
    VirtualKeyboard keyboard { midi };
};

TEST_F (VirtualKeyboardTest, OctaveShiftsStayWithinTheKeyboardsRange)
{
    // Keys only 4 pixels wide: a wider keyboard keeps its right end within the range itself.
    keyboard.setSize (60, 120);
    struct Case
    {
        int lowest, direction, expected;
    };
    // An octave is 12 notes: 100 + 12 is 112 and stops at 108, 25 - 12 is 13 and stops at 21. The
    // other two cases stay in range and move the full 12.
    for (const auto& c : { Case { 100, 1, 108 }, Case { 25, -1, 21 }, Case { 48, 1, 60 }, Case { 60, -1, 48 } })
    {
        keyboard.getKeyboard().setLowestVisibleKey (c.lowest);
        keyboard.shiftOctave (c.direction);
        EXPECT_EQ (keyboard.getLowestVisibleKey(), c.expected) << c.lowest;
    }
    keyboard.setSize (400, 120);
    keyboard.getKeyboard().setLowestVisibleKey (60);
    keyboard.getOctaveUpButton().triggerClick();
    // The click is delivered as a message, so the octave has not moved before this call.
    nq::test::deliverPendingMessages();
    EXPECT_EQ (keyboard.getLowestVisibleKey(), 72);
    EXPECT_EQ (keyboard.getRangeLabel().getText(), "C4");
}

TEST_F (VirtualKeyboardTest, MiddleCComesToTheMiddleOfFiftyVisibleKeys)
{
    // 700 pixels of keys: 16 of margins, a column of 36 and a gap of 4 beside them.
    keyboard.setSize (700 + 16 + 36 + 4, 120);
    ASSERT_EQ (keyboard.getKeyboard().getWidth(), 700);
    // White keys are 24 px wide, so 700 px show about 29 of them, or 50 notes with the black ones.
    // Half of that below note 60 gives 35.
    keyboard.scrollToMiddleC();
    EXPECT_EQ (keyboard.getLowestVisibleKey(), 35);
    EXPECT_EQ (keyboard.getRangeLabel().getText(), "B0");

    keyboard.getKeyboard().setLowestVisibleKey (21);
    // The position was set directly on the inner keyboard, so the label is refreshed by hand.
    keyboard.updateRangeLabel();
    EXPECT_EQ (keyboard.getRangeLabel().getText(), "A-1");
}

TEST_F (VirtualKeyboardTest, ASmallKeyboardGivesItsButtonsTheRoomThereIs)
{
    // Margins of 8 leave 24 by 24 px. The upper button takes all of it, and the lower button gets
    // no height and the keys no width, but never a negative size.
    keyboard.setSize (40, 40);
    EXPECT_EQ (keyboard.getOctaveUpButton().getBounds(), juce::Rectangle<int> (8, 8, 24, 24));
    EXPECT_EQ (keyboard.getOctaveDownButton().getHeight(), 0);
    EXPECT_EQ (keyboard.getKeyboard().getBounds(), juce::Rectangle<int> (32, 8, 0, 24));

    keyboard.setSize (600, 100);
    // Here the full sizes fit: the lower button starts at 8 + 28 + 4 = 40, and the keys start at 8
    // + 36 + 4 = 48 and end 8 px before the right edge.
    EXPECT_EQ (keyboard.getOctaveUpButton().getBounds(), juce::Rectangle<int> (8, 8, 36, 28));
    EXPECT_EQ (keyboard.getOctaveDownButton().getBounds(), juce::Rectangle<int> (8, 40, 36, 28));
    EXPECT_EQ (keyboard.getRangeLabel().getBounds(), juce::Rectangle<int> (8, 74, 60, 18));
    EXPECT_EQ (keyboard.getKeyboard().getBounds(), juce::Rectangle<int> (48, 8, 544, 84));
}
TEST_F (VirtualKeyboardTest, TheKeysReachTheRightEndOfAWideKeyboard)
{
    struct Row
    {
        const char* name;
        int width;
        bool widened; // else the keys keep their 24 pixels and more of them lie beyond the right end
    };
    // There are 52 white keys, and margins, button column and gap take 56 px. At width 1900 the
    // keys have 1844 px, about 35 px each; at exactly 1304 they fit without widening.
    const Row rows[] { { "narrower than its keys", 1000, false },
                       { "as wide as its keys", 52 * 24 + 56, false },
                       { "wider than its keys", 1900, true } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        keyboard.setSize (row.width, 120);
        auto& keys = keyboard.getKeyboard();
        keys.setLowestVisibleKey (VirtualKeyboard::lowestKey);
        EXPECT_EQ (keys.getKeyWidth() > VirtualKeyboard::keyWidth, row.widened);
        EXPECT_EQ (keyboard.getLowestVisibleKey(), VirtualKeyboard::lowestKey);
        const auto image = nq::test::paintComponent (keyboard);
        EXPECT_TRUE (nq::test::saveSnapshot (image, "virtual-keyboard-" + juce::String (row.width)));

        // no blank strip: the right end lies on a drawn key, the highest when all are shown
        const juce::Point<float> end ((float)keys.getWidth() - 2.0f, (float)keys.getHeight() - 4.0f);
        // Stays -1 when no white key covers the point, which fails either check below. Black keys
        // are left out because they do not reach down to this height.
        int under = -1;
        for (int note = VirtualKeyboard::lowestKey; note <= VirtualKeyboard::highestKey; ++note)
            if (!juce::MidiMessage::isMidiNoteBlack (note) && keys.getRectangleForKey (note).contains (end))
                under = note;
        if (row.widened)
            EXPECT_EQ (under, VirtualKeyboard::highestKey);
        else
            EXPECT_GT (under, VirtualKeyboard::lowestKey);
    }
}
} // namespace
