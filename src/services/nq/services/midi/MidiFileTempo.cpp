// Reading a MIDI file's tempo map, comparing it with the project and applying it.
#include "nq/services/timeline/SignatureService.h"

#include "nq/services/ServiceError.h"

#include "nq/midifile/BoundedMidiFile.h"

#include "nq/te/model/Edit.h"
#include "nq/te/model/TempoSequence.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace nq::services
{
namespace
{
constexpr double samePosition = 1e-9;
constexpr double beatTolerance = 1e-6;

/** A time signature the project can hold. A file may say 0 beats or a denominator of
    2^255; such a change would break the bar grid of every view, so it counts as absent. */
bool isUsableTimeSignature (const juce::MidiMessage& m)
{
    const auto* data = m.getMetaEventData();
    if (m.getMetaEventLength() < 2)
        return false;
    return data[0] >= 1 && data[0] <= 32 && data[1] <= 5;
}

} // namespace

juce::Array<MidiTempoChange> SignatureService::readMidiFileTempo (const juce::File& file)
{
    juce::Array<MidiTempoChange> changes;
    // The importer's bounded reader: no pipe, no file too large, no search per note.
    const auto read = midifile::readMidiContent (file);
    if (!read)
        return changes;
    const int ticksPerQuarter = read->midi.getTimeFormat();
    if (ticksPerQuarter <= 0)
        return changes;
    // The patterns of a format-2 file are timed each by its own tempo, and its clips start with the first.
    juce::MidiFile firstPattern;
    if (read->format == 2 && read->midi.getNumTracks() > 0)
        firstPattern.addTrack (*read->midi.getTrack (0));
    const auto* midi = read->format == 2 ? &firstPattern : &read->midi;

    // Tempi first, so that at one position a signature comes after them; sorted once, not per event.
    auto events = midifile::eventsOfKind (*midi, &juce::MidiMessage::isTempoMetaEvent);
    if (events.empty())
        return changes;
    for (const auto* signature : midifile::eventsOfKind (*midi, &juce::MidiMessage::isTimeSignatureMetaEvent))
        if (isUsableTimeSignature (*signature))
            events.push_back (signature);
    std::stable_sort (events.begin(), events.end(),
                      [] (const juce::MidiMessage* a, const juce::MidiMessage* b)
                      { return a->getTimeStamp() < b->getTimeStamp(); });

    MidiTempoChange state;
    for (const auto* event : events)
    {
        const auto& m = *event;
        state.position = m.getTimeStamp() / ticksPerQuarter;
        if (m.isTempoMetaEvent())
        {
            const double secondsPerQuarter = m.getTempoSecondsPerQuarterNote();
            if (secondsPerQuarter > 0.0 && std::isfinite (secondsPerQuarter))
                state.bpm = 60.0 / secondsPerQuarter;
        }
        else
        {
            m.getTimeSignatureInfo (state.numerator, state.denominator);
        }

        if (!changes.isEmpty() &&
            std::abs (changes.getReference (changes.size() - 1).position - state.position) <= samePosition)
            changes.getReference (changes.size() - 1) = state;
        else
            changes.add (state);
    }
    return changes;
}

bool SignatureService::midiFileTempoDiffers (const juce::File& file, double seconds) const
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return false;
    const auto changes = readMidiFileTempo (file);
    if (changes.isEmpty())
        return false;
    if (changes.size() > 1)
        return true;

    const auto& change = changes.getReference (0);
    const double t = seconds > 0.0 ? seconds : 0.0;
    auto& tempo = edit->getTempoSequence();
    auto& sig = tempo.getTimeSigAt (t);
    return std::abs (tempo.getTempoAt (t).getBpm() - change.bpm) > 0.01 || sig.getNumerator() != change.numerator ||
           sig.getDenominator() != change.denominator;
}

core::Result<void> SignatureService::applyMidiFileTempo (const juce::File& file, double seconds)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");
    const auto changes = readMidiFileTempo (file);
    if (changes.isEmpty())
        return serviceError (core::ErrorCode::notFound, "The MIDI file contains no tempo.");

    project.beginUndoStep (TRANS ("Tempo from MIDI file"));
    auto& tempo = edit->getTempoSequence();
    const double t = seconds > 0.0 ? seconds : 0.0;
    const double startBeat = tempo.toBeats (t);

    for (int i = tempo.getNumTempos(); --i >= 1;)
        if (tempo.getTempo (i)->getStartBeat() >= startBeat - beatTolerance)
            tempo.removeTempo (i, false);
    for (int i = tempo.getNumTimeSigs(); --i >= 1;)
        if (tempo.getTimeSig (i)->getStartBeat() >= startBeat - beatTolerance)
            tempo.removeTimeSig (i);

    // Beats and file positions both count quarter notes, so the file's distances carry over as they are.
    double beat = startBeat;
    double previousPosition = 0.0;
    for (const auto& change : changes)
    {
        beat += change.position - previousPosition;
        previousPosition = change.position;

        if (beat < beatTolerance && tempo.getNumTimeSigs() > 0)
        {
            tempo.getTimeSig (0)->setNumerator (change.numerator);
            tempo.getTimeSig (0)->setDenominator (change.denominator);
        }
        else if (auto& inForce = tempo.getTimeSigAtBeat (beat);
                 inForce.getNumerator() != change.numerator || inForce.getDenominator() != change.denominator)
        {
            if (auto* sig = tempo.insertTimeSig (beat))
            {
                sig->setNumerator (change.numerator);
                sig->setDenominator (change.denominator);
            }
        }

        const double bpm = juce::jlimit (20.0, 400.0, change.bpm);
        if (beat < beatTolerance)
            tempo.getTempo (0)->setBpm (bpm);
        else if (auto* point = tempo.insertTempo (beat, bpm, 1.0f))
            point->setBpm (bpm);
    }
    return {};
}
} // namespace nq::services
