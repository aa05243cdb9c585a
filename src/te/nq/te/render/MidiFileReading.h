#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace nq::te
{
class MidiList;

/** Reads a standard MIDI file: one list per track of the file (tracks without events give
    empty lists), the tempo changes (beat and bpm), the time signatures and the song length
    in beats. A file timed in SMPTE frames has seconds rather than beats: secondsToBeats turns
    a time from the file's start into the beat to place it at (the file's tempo events do not
    count then). False when the file cannot be read, or is frame-timed at a rate the standard
    does not know or without secondsToBeats. */
bool readSeparateTracksFromFile (const juce::File&, juce::OwnedArray<MidiList>& lists,
                                 juce::Array<double>& tempoChangeBeatNumbers, juce::Array<double>& bpms,
                                 juce::Array<int>& numerators, juce::Array<int>& denominators, double& songLength,
                                 bool importAsNoteExpression,
                                 const std::function<double (double)>& secondsToBeats = {});
} // namespace nq::te
