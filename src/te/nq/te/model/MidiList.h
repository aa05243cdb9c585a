#pragma once

#include <functional>

#include "nq/te/model/MidiEvents.h"
#include "nq/te/core/ValueTreeObjectList.h"

#include <memory>

namespace nq::te
{
class MidiClip;

/** The content of a MIDI clip (node SEQUENCE, property `channel` 1..16): notes,
    controller events and system-exclusive messages. Beats are quarter notes from the
    start of the clip's content. A list can also stand alone (read from a file). */
class MidiList
{
public:
    /** A standalone list with its own node. */
    MidiList();
    /** A view over an existing SEQUENCE node. */
    explicit MidiList (const juce::ValueTree& sequenceState);
    ~MidiList();

    MidiList (const MidiList&) = delete;
    MidiList& operator= (const MidiList&) = delete;

    juce::ValueTree state;

    /** How times of a playback sequence are counted: edit seconds, edit beats, or the list's own beats. */
    enum class TimeBase
    {
        seconds,
        beats,
        beatsRaw
    };

    int getMidiChannel() const;
    void setMidiChannel (int channel, juce::UndoManager* = nullptr);

    /** Notes in the list's order (kept by start beat as they are added). */
    juce::Array<MidiNote*> getNotes() const;
    juce::Array<MidiControllerEvent*> getControllerEvents() const;
    juce::Array<MidiSysexEvent*> getSysexEvents() const;
    bool isEmpty() const;

    MidiNote* addNote (int pitch, double startBeat, double lengthBeats, int velocity, int colourIndex,
                       juce::UndoManager*);
    void removeNote (MidiNote&, juce::UndoManager*);
    MidiControllerEvent* addControllerEvent (double beat, int type, int value, juce::UndoManager*);
    MidiControllerEvent* addControllerEvent (double beat, int type, int value, int metadata, juce::UndoManager*);
    void removeControllerEvent (MidiControllerEvent&, juce::UndoManager*);
    MidiSysexEvent* addSysExEvent (const juce::MidiMessage&, double beat, juce::UndoManager*);
    void removeSysExEvent (MidiSysexEvent&, juce::UndoManager*);
    /** Copies every event of another list into this one. */
    void addFrom (const MidiList&, juce::UndoManager*);
    void clear (juce::UndoManager*);

    /** The end of the last note (0 without notes). */
    double getLastNoteEndBeat() const;

    /** The messages this list plays for a clip, limited to the clip's visible part. */
    static juce::MidiMessageSequence createDefaultPlaybackMidiSequence (const MidiList&, MidiClip&, TimeBase,
                                                                        bool generateMPE);
    juce::MidiMessageSequence exportToPlaybackMidiSequence (MidiClip&, TimeBase, bool generateMPE) const;

private:
    template <typename T>
    struct EventList;
    std::unique_ptr<EventList<MidiNote>> notes;
    std::unique_ptr<EventList<MidiControllerEvent>> controllers;
    std::unique_ptr<EventList<MidiSysexEvent>> sysex;

    void addSorted (juce::ValueTree event, double beat, juce::UndoManager*);
};
} // namespace nq::te
