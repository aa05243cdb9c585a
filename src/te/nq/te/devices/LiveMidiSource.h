#pragma once

#include "nq/te/model/InputDeviceMidiQueue.h"

namespace nq::te
{
class MidiInputDevice;

/** A source of live MIDI drained once per device block: a MIDI input or a track's own
    injection queue. `block` holds what arrived for the block being played; it points into
    storage the plan owns, shared by every source (at most 1024 messages a source per block). */
struct LiveMidiSource
{
    InputDeviceMidiQueue::Ptr queue;
    MidiInputDevice* device = nullptr; // null for a track's injection queue
    InputDeviceMidiQueue::Message* block = nullptr;
    int capacity = 0;
    int numInBlock = 0;
};
} // namespace nq::te
