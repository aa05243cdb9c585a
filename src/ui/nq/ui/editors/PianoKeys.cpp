/*
 * Draws a piano keyboard as a column of rows and turns mouse positions into notes. Press and drag
 * both go through noteNumberAt() and keep the current note in pressedNote, which lets a drag
 * report a key once on entering it; release clears it and calls the other callback.
 */
#include "nq/ui/editors/PianoKeys.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/ui/editors/NoteGridBackground.h"
#include "nq/plugins/i18n/NoteName.h"

#include <algorithm>

namespace nq::ui
{
namespace theme = plugins::ui::theme;

PianoKeys::PianoKeys() { setTooltip (TRANS ("Click a key to audition it, drag across the keys to play each one")); }

// At y 30 the row is 2 and the note 125. The clamp covers drags that leave the component, since
// JUCE keeps sending those.
int PianoKeys::noteNumberAt (int y) const { return std::clamp (rowCount - 1 - y / rowHeight, 0, rowCount - 1); }

void PianoKeys::paint (juce::Graphics& g)
{
    g.fillAll (theme::backgroundPanel);
    g.setFont (juce::Font (9.0f));

    for (int note = 0; note < rowCount; ++note)
    {
        const int y = (rowCount - 1 - note) * rowHeight;
        g.setColour (NoteGridBackground::isBlackKey (note) ? theme::backgroundBase
                                                           : theme::textPrimary.withAlpha (0.85f));
        g.fillRect (0, y, getWidth() - 1, rowHeight - 1);

        if (note % 12 == 0)
        {
            g.setColour (theme::backgroundBase);
            g.drawText (plugins::i18n::noteName (note), 2, y, getWidth() - 4, rowHeight,
                        juce::Justification::centredLeft, true);
        }
    }
}

void PianoKeys::mouseDown (const juce::MouseEvent& e)
{
    pressedNote = noteNumberAt (e.getPosition().y);

    if (onNoteDown)
        onNoteDown (pressedNote);
}

void PianoKeys::mouseDrag (const juce::MouseEvent& e)
{
    const int note = noteNumberAt (e.getPosition().y);

    if (note == pressedNote)
        return;

    pressedNote = note;

    if (onNoteDown)
        onNoteDown (note);
}

void PianoKeys::mouseUp (const juce::MouseEvent&)
{
    // Cleared before the callback, so the owner reads -1 from getPressedNote() there.
    pressedNote = -1;

    if (onNoteUp)
        onNoteUp();
}
} // namespace nq::ui
