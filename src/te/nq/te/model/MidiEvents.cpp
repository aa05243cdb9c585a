/*
 * Wraps NOTE, CONTROL and SYSEX nodes so that each getter reads the node's current properties.
 * Positions, pitches, velocities and controller values are limited on reading, whatever the node
 * holds. The createState functions build detached nodes, which is why they need no undo manager.
 * describe and createMessage translate controller events from and to MIDI messages, while
 * system-exclusive messages are kept whole as hex text.
 */
#include "nq/te/model/MidiEvents.h"

#include "nq/te/model/ModelIDs.h"

#include <cmath>

namespace nq::te
{
namespace
{
// A missing, NaN, infinite or negative beat reads as 0, so callers get a usable position from any
// node.
double beatOf (const juce::var& v)
{
    auto d = (double)v;
    return std::isfinite (d) ? juce::jmax (0.0, d) : 0.0;
}

// Floor for note lengths, in beats; a missing or zero length reads as this.
constexpr double shortestNote = 1.0 / 960.0;
} // namespace

MidiNote::MidiNote (const juce::ValueTree& v) : state (v) {}

int MidiNote::getNoteNumber() const { return juce::jlimit (0, 127, (int)state[IDs::p]); }
double MidiNote::getStartBeat() const { return beatOf (state[IDs::b]); }
double MidiNote::getLengthBeats() const { return juce::jmax (shortestNote, beatOf (state[IDs::l])); }
// Only a missing velocity reads as 100; a stored 0 stays 0 and 200 becomes 127.
int MidiNote::getVelocity() const { return juce::jlimit (0, 127, (int)state.getProperty (IDs::v, 100)); }
int MidiNote::getColour() const { return (int)state[IDs::c]; }
bool MidiNote::isMute() const { return (bool)state[IDs::mute]; }

void MidiNote::setNoteNumber (int n, juce::UndoManager* um)
{
    state.setProperty (IDs::p, juce::jlimit (0, 127, n), um);
}

void MidiNote::setStartAndLength (double start, double length, juce::UndoManager* um)
{
    // Both are checked before either is written, so a bad length cannot leave the note half moved.
    if (!std::isfinite (start) || !std::isfinite (length))
        return;
    // A start of -1 with length 2 becomes 0 to 2: limiting the start does not shorten the note.
    state.setProperty (IDs::b, juce::jmax (0.0, start), um);
    state.setProperty (IDs::l, juce::jmax (shortestNote, length), um);
}

void MidiNote::setVelocity (int v, juce::UndoManager* um) { state.setProperty (IDs::v, juce::jlimit (0, 127, v), um); }
void MidiNote::setColour (int c, juce::UndoManager* um) { state.setProperty (IDs::c, c, um); }
void MidiNote::setMute (bool m, juce::UndoManager* um) { state.setProperty (IDs::mute, m, um); }

juce::ValueTree MidiNote::createState (int pitch, double start, double length, int velocity, int colour)
{
    juce::ValueTree v (IDs::NOTE);
    v.setProperty (IDs::p, juce::jlimit (0, 127, pitch), nullptr);
    // setStartAndLength ignores non-finite numbers, but a new node has no older values to keep, so
    // they become 0 and the shortest length.
    v.setProperty (IDs::b, std::isfinite (start) ? juce::jmax (0.0, start) : 0.0, nullptr);
    v.setProperty (IDs::l, std::isfinite (length) ? juce::jmax (shortestNote, length) : shortestNote, nullptr);
    v.setProperty (IDs::v, juce::jlimit (0, 127, velocity), nullptr);
    v.setProperty (IDs::c, colour, nullptr);
    return v;
}

//==============================================================================
MidiControllerEvent::MidiControllerEvent (const juce::ValueTree& v) : state (v) {}

double MidiControllerEvent::getBeatPosition() const { return beatOf (state[IDs::b]); }
int MidiControllerEvent::getType() const { return (int)state[IDs::type]; }
int MidiControllerEvent::getMetadata() const { return (int)state[IDs::data]; }

int MidiControllerEvent::getControllerValue() const
{
    // Pitch wheel values have 14 bits, the others 7: a stored 200 reads as 200 for the pitch wheel
    // and as 127 otherwise.
    auto max = getType() == pitchWheelType ? 16383 : 127;
    return juce::jlimit (0, max, (int)state[IDs::val]);
}

void MidiControllerEvent::setBeatPosition (double b, juce::UndoManager* um)
{
    if (std::isfinite (b))
        state.setProperty (IDs::b, juce::jmax (0.0, b), um);
}

// Stored without a limit, because the range depends on the type; getControllerValue applies it on
// reading.
void MidiControllerEvent::setControllerValue (int v, juce::UndoManager* um) { state.setProperty (IDs::val, v, um); }

juce::MidiMessage MidiControllerEvent::createMessage (int channel) const
{
    channel = juce::jlimit (1, 16, channel);
    auto value = getControllerValue();
    switch (getType())
    {
        case pitchWheelType: return juce::MidiMessage::pitchWheel (channel, value);
        case channelPressureType: return juce::MidiMessage::channelPressureChange (channel, value);
        case polyAftertouchType:
            return juce::MidiMessage::aftertouchChange (channel, juce::jlimit (0, 127, getMetadata()), value);
        case programChangeType: return juce::MidiMessage::programChange (channel, value);
        default: break;
    }
    // Any type without a case above is taken as a controller number, so the special type constants
    // must not equal one.
    return juce::MidiMessage::controllerEvent (channel, juce::jlimit (0, 127, getType()), value);
}

// Yields the type, value and metadata that createState takes; the channel is not reported. When it
// returns false, type and value are untouched and metadata is 0.
bool MidiControllerEvent::describe (const juce::MidiMessage& m, int& type, int& value, int& metadata)
{
    metadata = 0;
    if (m.isController())
        type = m.getControllerNumber(), value = m.getControllerValue();
    else if (m.isPitchWheel())
        type = pitchWheelType, value = m.getPitchWheelValue();
    else if (m.isChannelPressure())
        type = channelPressureType, value = m.getChannelPressureValue();
    else if (m.isAftertouch())
        type = polyAftertouchType, value = m.getAfterTouchValue(), metadata = m.getNoteNumber();
    else if (m.isProgramChange())
        type = programChangeType, value = m.getProgramChangeNumber();
    else
        return false;
    return true;
}

juce::ValueTree MidiControllerEvent::createState (double beat, int type, int value, int metadata)
{
    juce::ValueTree v (IDs::CONTROL);
    v.setProperty (IDs::b, std::isfinite (beat) ? juce::jmax (0.0, beat) : 0.0, nullptr);
    v.setProperty (IDs::type, type, nullptr);
    v.setProperty (IDs::val, value, nullptr);
    // Left out when 0, as a missing property reads back as 0.
    if (metadata != 0)
        v.setProperty (IDs::data, metadata, nullptr);
    return v;
}

//==============================================================================
MidiSysexEvent::MidiSysexEvent (const juce::ValueTree& v) : state (v) {}

double MidiSysexEvent::getBeatPosition() const { return beatOf (state[IDs::b]); }

void MidiSysexEvent::setBeatPosition (double b, juce::UndoManager* um)
{
    if (std::isfinite (b))
        state.setProperty (IDs::b, juce::jmax (0.0, b), um);
}

juce::MidiMessage MidiSysexEvent::getMessage() const
{
    juce::MemoryBlock bytes;
    bytes.loadFromHexString (state[IDs::data].toString());
    auto* data = static_cast<const juce::uint8*> (bytes.getData());
    // The size is tested first, so that both ends can be indexed. Data not framed by f0 and f7
    // gives JUCE's default message, an empty system-exclusive one.
    if (bytes.getSize() < 2 || data[0] != 0xf0 || data[bytes.getSize() - 1] != 0xf7)
        return juce::MidiMessage();
    return juce::MidiMessage (data, (int)bytes.getSize());
}

juce::ValueTree MidiSysexEvent::createState (const juce::MidiMessage& m, double beat)
{
    juce::ValueTree v (IDs::SYSEX);
    v.setProperty (IDs::b, std::isfinite (beat) ? juce::jmax (0.0, beat) : 0.0, nullptr);
    // Group size 0 writes the hex without spaces. The raw data includes the f0 and f7 that
    // getMessage looks for: the bytes f0 7e f7 become "f07ef7".
    v.setProperty (IDs::data, juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0), nullptr);
    return v;
}
} // namespace nq::te
