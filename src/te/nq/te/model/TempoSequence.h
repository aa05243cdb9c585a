#pragma once

#include "nq/te/model/TempoMap.h"
#include "nq/te/model/TempoSetting.h"
#include "nq/te/core/ValueTreeObjectList.h"

#include <memory>
#include <vector>

namespace nq::te
{
class Edit;

/** A position as bars and beats: `bars` counts from 0; `beats` is the position inside
    the bar in beats of the time signature's denominator note (0 up to the numerator).
    Shown to users as bar + 1, floor(beats) + 1 and 480 ticks to the beat. */
struct BarsAndBeats
{
    int bars = 0;
    double beats = 0.0;

    int getWholeBeats() const;
    double getFractionalBeats() const;
    /** "%03d.%02d.%03d" of bar + 1, beat + 1 and the tick (480 to the beat). */
    juce::String toString() const;
};

/** The edit's tempo and time-signature map (node TEMPOSEQUENCE).

    Units, one rule everywhere in this layer: a beat is a quarter note, whatever the
    time signature; beat positions count quarter notes from the edit's start; tempo
    in bpm is quarter notes per minute. A bar of n/d lasts n x 4 / d beats. Only
    bars-and-beats text counts inside the bar in denominator notes (six beats in a
    bar of 6/8). The engine behaviour's lengthOfOneBeatDependsOnTimeSignature()
    therefore returns false.

    There is always at least one tempo and one time signature; the first ones hold
    from the start (and before it). */
class TempoSequence : private juce::ValueTree::Listener
{
public:
    TempoSequence (Edit&, const juce::ValueTree& sequenceState);
    ~TempoSequence() override;

    Edit& edit;
    juce::ValueTree state;

    int getNumTempos() const;
    TempoSetting* getTempo (int index) const;
    int getNumTimeSigs() const;
    TimeSigSetting* getTimeSig (int index) const;
    int indexOfTempo (const TempoSetting*) const;
    int indexOfTimeSig (const TimeSigSetting*) const;

    /** The tempo point in force at a time (its stored bpm, not the ramped value). */
    TempoSetting& getTempoAt (double time) const;
    TempoSetting& getTempoAtBeat (double beat) const;
    /** The tempo at a time, following ramps. */
    double getBpmAt (double time) const;
    TimeSigSetting& getTimeSigAt (double time) const;
    TimeSigSetting& getTimeSigAtBeat (double beat) const;

    double toBeats (double time) const;
    /** A copy of the map for another thread (the audio thread's plans). */
    TempoMap getTempoMap() const;
    double toTime (double beat) const;
    BarsAndBeats toBarsAndBeats (double time) const;
    double toTime (BarsAndBeats) const;
    BarsAndBeats beatToBarsAndBeats (double beat) const;
    double barsAndBeatsToBeat (BarsAndBeats) const;

    /** Inserts a tempo point at a beat, kept in beat order; returns it. */
    TempoSetting* insertTempo (double beat, double bpm, float curve);
    /** Inserts a point at the time's beat with the tempo in force there, holding. */
    TempoSetting* insertTempoAtTime (double time);
    /** Removes a point; the last remaining one stays. With remapEdit every clip keeps its
        beats (its times move with the new tempo map); without it clips keep their times. */
    void removeTempo (int index, bool remapEdit);
    /** Moves a point's start by a number of beats (rounded to whole beats when snapping),
        never before the previous point nor after the next one. */
    void moveTempoStart (int index, double deltaBeats, bool snapToBeat);

    /** Inserts a time signature at a beat with the signature in force there; returns it. */
    TimeSigSetting* insertTimeSig (double beat);
    void removeTimeSig (int index);

    /** Internal: the cached map is rebuilt on next use. */
    void invalidate() noexcept { dirty = true; }

private:
    struct TempoList;
    struct TimeSigList;
    std::unique_ptr<TempoList> tempos;
    std::unique_ptr<TimeSigList> timeSigs;
    // What a tree without any tempo or signature reads as; never part of the tree.
    std::unique_ptr<TempoSetting> defaultTempo;
    std::unique_ptr<TimeSigSetting> defaultTimeSig;

    struct Segment : TempoMap::Segment
    {
        TempoSetting* setting = nullptr;
    };
    struct SigSection : TempoMap::SigSection
    {
        TimeSigSetting* setting = nullptr;
    };
    mutable std::vector<Segment> segments;
    mutable std::vector<SigSection> sections;
    mutable bool dirty = true;

    void rebuild() const;
    const Segment& segmentForBeat (double beat) const;
    const Segment& segmentForTime (double time) const;
    const SigSection& sectionForBeat (double beat) const;
    void sortChildren (const juce::Identifier& type);

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { dirty = true; }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { dirty = true; }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { dirty = true; }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { dirty = true; }
};
} // namespace nq::te
