/*
 * Handles the note grid's keyboard commands: delete, select all, duplicate, cut, copy, paste and
 * moving notes with the arrow keys. keyPressed() picks the command and passes changes to the
 * editing object, with a label for those that add or alter notes. Duplicate and paste shift copies
 * of the notes by an offset from the static helpers; cut and copy fill the clipboard that paste
 * reads.
 */
#include "nq/ui/editors/NoteGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nq::ui
{
namespace
{
/** Spans are sums of note lengths; this much rounding error still fits in one step fewer. */
constexpr double stepTolerance = 0.000001;

bool isCommandLetter (const juce::KeyPress& key, char letter)
{
    // The modifiers must match exactly, so the command key with Shift added is not accepted.
    // Lowercasing lets either case of the key code match.
    return key.getModifiers().withoutMouseButtons() == juce::ModifierKeys (juce::ModifierKeys::commandModifier) &&
           juce::CharacterFunctions::toLowerCase (static_cast<juce::juce_wchar> (key.getKeyCode())) == letter;
}
} // namespace

// The floor keeps a zero or negative step out of the division in duplicateShift().
double NoteGrid::usableGrid (double grid) { return std::max (grid, 0.001); }

double NoteGrid::duplicateShift (const std::vector<services::EditableNote>& notes, double grid)
{
    const double g = usableGrid (grid);

    if (notes.empty())
        return g;

    double first = std::numeric_limits<double>::max();
    double last = std::numeric_limits<double>::lowest();

    for (const auto& note : notes)
    {
        first = std::min (first, note.startBeats);
        last = std::max (last, note.startBeats + note.lengthBeats);
    }

    // Whole grid steps that cover the span: 1.5 beats on a grid of 1 shift by 2. A span of zero
    // still shifts by one step, so the copies don't land on the originals.
    return std::max (std::ceil ((last - first) / g - stepTolerance) * g, g);
}

double NoteGrid::pasteTarget (std::optional<double> playhead, double grid)
{
    return playhead ? NoteDrag::snap (*playhead, usableGrid (grid)) : 0.0;
}

void NoteGrid::duplicateSelection()
{
    auto notes = editing.getSelectedNotes();

    if (notes.empty())
        return;

    const double shift = duplicateShift (notes, gridBeats);

    for (auto& note : notes)
        note.startBeats += shift;

    editing.addNotes (std::move (notes), TRANS ("Duplicate notes"));
}

void NoteGrid::pasteClipboard()
{
    if (clipboard.empty())
        return;

    const auto earliest = std::min_element (clipboard.begin(), clipboard.end(),
                                            [] (const auto& a, const auto& b) { return a.startBeats < b.startBeats; });
    // The earliest note lands on the target and the rest keep their distance: notes at 2 and 3.5
    // with target 8 move by 6, to 8 and 9.5.
    const double offset = pasteTarget (playheadBeats, gridBeats) - earliest->startBeats;
    auto notes = clipboard;

    for (auto& note : notes)
        note.startBeats += offset;

    editing.addNotes (std::move (notes), TRANS ("Paste notes"));
}

bool NoteGrid::keyPressed (const juce::KeyPress& key)
{
    if (!editing.getClip())
        return false;

    const auto code = key.getKeyCode();
    const auto mods = key.getModifiers().withoutMouseButtons();

    if ((code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) && mods == juce::ModifierKeys())
    {
        deleteSelection();
        return true;
    }

    if (isCommandLetter (key, 'a'))
    {
        editing.selectAll();
        return true;
    }

    if (isCommandLetter (key, 'd'))
    {
        duplicateSelection();
        return true;
    }

    if (isCommandLetter (key, 'x'))
    {
        // An empty selection leaves the clipboard as it was.
        if (!editing.getSelection().empty())
        {
            clipboard = editing.getSelectedNotes();
            deleteSelection();
        }
        return true;
    }

    if (isCommandLetter (key, 'c'))
    {
        if (!editing.getSelection().empty())
            clipboard = editing.getSelectedNotes();
        return true;
    }

    if (isCommandLetter (key, 'v'))
    {
        pasteClipboard();
        return true;
    }

    const int octaveOrStep = mods.isShiftDown() ? 12 : 1;

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        const int step = code == juce::KeyPress::upKey ? octaveOrStep : -octaveOrStep;
        // Each note is clamped by itself: 110 and 120 raised by an octave become 122 and 127.
        editing.changeSelection ([step] (auto& note) { note.pitch = std::clamp (note.pitch + step, 0, 127); },
                                 TRANS ("Transpose"));
        return true;
    }

    if (code == juce::KeyPress::rightKey)
    {
        editing.changeSelection ([g = gridBeats] (auto& note) { note.startBeats += g; }, TRANS ("Move notes"));
        return true;
    }

    if (code == juce::KeyPress::leftKey)
    {
        editing.changeSelection (
            [g = gridBeats] (auto& note)
            {
                note.startBeats -= g;

                // Notes stop at beat 0 one by one, so a group moved against the start can lose its
                // spacing.
                if (!(note.startBeats > 0.0))
                    note.startBeats = 0.0;
            },
            TRANS ("Move notes"));
        return true;
    }

    return false;
}
} // namespace nq::ui
