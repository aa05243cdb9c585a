/*
 * Wraps the framework's piano keyboard with octave buttons and a label naming the lowest visible
 * key. A key press changes keyboardState, which calls this class back as its listener, and the
 * handlers pass the note on to the MIDI service. The layout widens the keys to fill the available
 * space and, the first time a keyboard gets a width, scrolls to middle C.
 */
#include "nq/ui/editors/VirtualKeyboard.h"

#include "nq/plugins/i18n/NoteName.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/services/midi/MidiService.h"

#include <cmath>

namespace nq::ui
{
namespace
{
// Middle C comes to the middle once per run: later keyboards keep where the user left them.
bool scrolledToMiddleC = false;

// Counts the white keys, since they alone determine the keyboard's width. The remainders 1, 3, 6,
// 8 and 10 are the black keys of an octave; from 21 to 108 this leaves 52 white ones.
constexpr int whiteKeysInRange()
{
    int count = 0;
    for (int note = VirtualKeyboard::lowestKey; note <= VirtualKeyboard::highestKey; ++note)
        if (const auto inOctave = note % 12;
            inOctave != 1 && inOctave != 3 && inOctave != 6 && inOctave != 8 && inOctave != 10)
            ++count;
    return count;
}
} // namespace

VirtualKeyboard::VirtualKeyboard (services::MidiService& midiService)
    : octaveDownButton (Icon::octaveDown, TRANS ("Shift down one octave"), {}),
      octaveUpButton (Icon::octaveUp, TRANS ("Shift up one octave"), {}), midi (midiService)
{
    namespace theme = plugins::ui::theme;
    octaveDownButton.onClick = [this] { shiftOctave (-1); };
    octaveUpButton.onClick = [this] { shiftOctave (1); };
    rangeLabel.setFont (juce::Font (12.0f));
    rangeLabel.setColour (juce::Label::textColourId, theme::textSecondary);
    rangeLabel.setJustificationType (juce::Justification::centred);
    keyboard.setAvailableRange (lowestKey, highestKey);
    keyboard.setOctaveForMiddleC (3); // as every view names notes
    keyboard.setKeyWidth (keyWidth);
    keyboard.setScrollButtonsVisible (true);
    keyboard.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, theme::accent.withAlpha (0.6f));
    keyboard.setColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, theme::accent.withAlpha (0.25f));
    addAndMakeVisible (octaveDownButton);
    addAndMakeVisible (octaveUpButton);
    addAndMakeVisible (rangeLabel);
    addAndMakeVisible (keyboard);
    keyboardState.addListener (this);
    updateRangeLabel();
}

VirtualKeyboard::~VirtualKeyboard() { keyboardState.removeListener (this); }

int VirtualKeyboard::getLowestVisibleKey() const { return keyboard.getLowestVisibleKey(); }

void VirtualKeyboard::shiftOctave (int direction)
{
    // Near the ends the shift is cut short: one octave down from 24 would be 12 and becomes 21.
    keyboard.setLowestVisibleKey (juce::jlimit (lowestKey, highestKey, getLowestVisibleKey() + 12 * direction));
    updateRangeLabel();
}

void VirtualKeyboard::scrollToMiddleC()
{
    // The key width is that of a white key, and 7 white keys span 12 notes. At 840 px and 24 px
    // per key, 35 white keys make 60 notes, so the lowest key becomes 60 - 30 = 30. The minimum of
    // 1 covers a keyboard without width.
    const auto visibleKeys = juce::jmax (1, (int)((float)keyboard.getWidth() / keyboard.getKeyWidth() * 12.0f / 7.0f));
    keyboard.setLowestVisibleKey (juce::jmax (lowestKey, 60 - visibleKeys / 2));
    updateRangeLabel();
}

void VirtualKeyboard::updateRangeLabel()
{
    rangeLabel.setText (plugins::i18n::noteName (getLowestVisibleKey()), juce::dontSendNotification);
}

void VirtualKeyboard::resized()
{
    const auto bounds = getLocalBounds();
    const int x = bounds.getX() + 8, y = bounds.getY() + 8;
    const int w = juce::jmax (0, bounds.getWidth() - 16), h = juce::jmax (0, bounds.getHeight() - 16);
    const int column = juce::jmin (36, w);

    // From here down, every height is capped by what the pieces above have left, so none turns
    // negative. With h = 40 the up button takes 28, the gap 4, the down button 8 and the label
    // nothing.
    const int upHeight = juce::jmin (28, h);
    octaveUpButton.setBounds (x, y, column, upHeight);
    const int gapBelowUp = juce::jmin (4, h - upHeight);
    const int downY = y + upHeight + gapBelowUp;
    const int downHeight = juce::jmin (28, h - upHeight - gapBelowUp);
    octaveDownButton.setBounds (x, downY, column, downHeight);
    const int labelHeight = juce::jmin (18, y + h - (downY + downHeight));
    rangeLabel.setBounds (x, y + h - labelHeight, 60, labelHeight);

    const int gap = juce::jmin (4, w - column);
    keyboard.setBounds (x + column + gap, y, w - column - gap, h);
    // Wider than all its keys, the keyboard widens them to reach its end: the framework would
    // leave a blank strip after the last key.
    // A thousandth of a pixel less, so that rounding never makes the keys overflow and scroll.
    const auto filling = std::floor ((float)keyboard.getWidth() * 1000.0f / (float)whiteKeysInRange()) / 1000.0f;
    // The keys start to widen above 52 * 24 = 1248 px; at 1560 px they are 30 px wide. This has to
    // come before scrollToMiddleC, which reads the key width.
    keyboard.setKeyWidth (juce::jmax (keyWidth, filling));

    // A layout without width must not use up the one scroll of the run, as there would be no
    // visible keys to centre.
    if (!scrolledToMiddleC && getWidth() > 0)
    {
        scrolledToMiddleC = true;
        scrollToMiddleC();
    }
}

void VirtualKeyboard::handleNoteOn (juce::MidiKeyboardState*, int, int note, float velocity)
{
    // The channel is dropped here: the service receives just the note and its velocity.
    midi.sendNoteOn (note, velocity);
}

void VirtualKeyboard::handleNoteOff (juce::MidiKeyboardState*, int, int note, float) { midi.sendNoteOff (note); }
} // namespace nq::ui
