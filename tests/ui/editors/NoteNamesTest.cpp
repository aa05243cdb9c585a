/*
 * Paints the piano keys, the drum names and the on-screen keyboard and compares the texts they
 * draw, so that a note carries the same octave number in each of them. Most checks take the texts
 * of a whole component from textsDrawnBy; the check of a single row paints through its own
 * recording context with a shifted origin.
 */
#include "DrawnTexts.h"
#include "ServicesFixture.h"

#include "nq/services/midi/MidiService.h"
#include "nq/ui/editors/DrumNames.h"
#include "nq/ui/editors/PianoKeys.h"
#include "nq/ui/editors/VirtualKeyboard.h"

namespace
{
/** Every view of the program that names a note reads middle C (60) as C3, as the list editor's
    parser does: a musician reads one note in one octave wherever it shows. */
class NoteNamesTest : public nq::test::ServicesTest
{
};

TEST_F (NoteNamesTest, TheKeyEditorsKeysLabelEachCWithMiddleCAsC3)
{
    nq::ui::PianoKeys keys;
    keys.setBounds (0, 0, 56, nq::ui::PianoKeys::rowHeight * nq::ui::PianoKeys::rowCount);
    auto texts = nq::test::textsDrawnBy (keys);
    // Sorting both lists takes the order of painting out of the comparison, while a missing,
    // doubled or extra label still makes the lists differ.
    texts.sort (false);
    juce::StringArray expected { "C-2", "C-1", "C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8" };
    expected.sort (false);
    EXPECT_EQ (texts, expected) << texts.joinIntoString (" ");

    // The label of C3 stands on the row of note 60.
    const int rowOf60 = (127 - 60) * nq::ui::PianoKeys::rowHeight;
    juce::Image image (juce::Image::ARGB, 56, nq::ui::PianoKeys::rowHeight, true);
    nq::test::TextRecordingContext context (image);
    juce::Graphics g (context);
    // Note 60 has 67 rows above it, so moving the origin up by 67 row heights puts its row at the
    // top of an image that is just one row high.
    g.setOrigin (0, -rowOf60);
    keys.paintEntireComponent (g, false);
    EXPECT_TRUE (context.texts.contains ("C3")) << context.texts.joinIntoString (" ");
}

TEST_F (NoteNamesTest, TheDrumNamesAndTheOnScreenKeyboardReadTheSameOctaves)
{
    nq::ui::DrumNames names;
    names.setRows (
        { { 36, "Kick", "Kit", true, {} }, { 48, "Tom", "Kit", true, {} }, { 60, "Bongo", "Kit", true, {} } });
    const auto drumTexts = nq::test::textsDrawnBy (names);
    for (const auto* name : { "C1", "C2", "C3" })
        EXPECT_TRUE (drumTexts.contains (name)) << name << ": " << drumTexts.joinIntoString (" ");

    nq::services::MidiService midi { *context };
    nq::ui::VirtualKeyboard keyboard { midi };
    keyboard.setSize (600, 120);
    keyboard.getKeyboard().setLowestVisibleKey (48);
    // The range label is brought up to date by hand after the lowest key is set, so its text can
    // be read at once; 48 / 12 - 2 gives octave 2.
    keyboard.updateRangeLabel();
    EXPECT_EQ (keyboard.getRangeLabel().getText(), "C2");
    const auto keyTexts = nq::test::textsDrawnBy (keyboard.getKeyboard());
    EXPECT_TRUE (keyTexts.contains ("C2"))
        << "the keys' own labels agree with the range label: " << keyTexts.joinIntoString (" ");
    EXPECT_FALSE (keyTexts.contains ("C8")) << "108, the highest key, is C7";
}
} // namespace
