#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

namespace nq::te
{
/** A note of a MIDI list (node NOTE: p pitch, b start beat, l length in beats, v velocity, c colour).
    Beats are quarter notes from the start of the list's content. */
class MidiNote
{
public:
    explicit MidiNote (const juce::ValueTree&);

    juce::ValueTree state;

    int getNoteNumber() const;
    double getStartBeat() const;
    double getLengthBeats() const;
    double getEndBeat() const { return getStartBeat() + getLengthBeats(); }
    int getVelocity() const;
    int getColour() const;
    bool isMute() const;

    void setNoteNumber (int, juce::UndoManager*);
    void setStartAndLength (double startBeat, double lengthBeats, juce::UndoManager*);
    void setVelocity (int, juce::UndoManager*);
    void setColour (int, juce::UndoManager*);
    void setMute (bool, juce::UndoManager*);

    static juce::ValueTree createState (int pitch, double startBeat, double lengthBeats, int velocity, int colour);
};

/** A controller event (node CONTROL: b beat, type, val value). Types 0..127 are
    controller numbers; the others are the constants below. */
class MidiControllerEvent
{
public:
    explicit MidiControllerEvent (const juce::ValueTree&);

    static constexpr int programChangeType = 4096;
    static constexpr int polyAftertouchType = 4100;
    static constexpr int pitchWheelType = 4101;
    static constexpr int channelPressureType = 4103;

    juce::ValueTree state;

    double getBeatPosition() const;
    int getType() const;
    int getControllerValue() const;
    /** For poly aftertouch: the note. */
    int getMetadata() const;

    void setBeatPosition (double, juce::UndoManager*);
    void setControllerValue (int, juce::UndoManager*);

    /** The MIDI message this event sends on a channel (1..16). */
    juce::MidiMessage createMessage (int channel) const;

    static juce::ValueTree createState (double beat, int type, int value, int metadata = 0);

    /** The type, value and metadata an event of this message has; false for a message that is
        not a controller, pitch wheel, pressure, aftertouch or program change. */
    static bool describe (const juce::MidiMessage&, int& type, int& value, int& metadata);
};

/** A system-exclusive message (node SYSEX: b beat, data as hex). */
class MidiSysexEvent
{
public:
    explicit MidiSysexEvent (const juce::ValueTree&);

    juce::ValueTree state;

    double getBeatPosition() const;
    void setBeatPosition (double, juce::UndoManager*);
    /** The message (an empty one when the stored bytes are not a sysex message). */
    juce::MidiMessage getMessage() const;

    static juce::ValueTree createState (const juce::MidiMessage&, double beat);
};
} // namespace nq::te
