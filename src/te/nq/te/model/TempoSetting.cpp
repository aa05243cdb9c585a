/*
 * Reads and writes tempo and time-signature points directly on their tree nodes, with no cached
 * copy of a value. Getters clamp what the node holds, so an out-of-range stored number is read
 * into range but stays as it is in the tree. Setters clamp before storing and go through the
 * edit's undo manager. Start times are not stored: they are worked out from the start beat by the
 * owning sequence.
 */
#include "nq/te/model/TempoSetting.h"
#include "nq/te/core/FiniteValue.h"

#include "nq/te/model/Edit.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/TempoSequence.h"

namespace nq::te
{
TempoSetting::TempoSetting (TempoSequence& s, const juce::ValueTree& v) : state (v), sequence (s) {}

double TempoSetting::getStartBeat() const { return juce::jmax (0.0, finiteOr (state[IDs::startBeat], 0.0)); }

void TempoSetting::setStartBeat (double b)
{
    // A NaN or infinite beat is dropped and the old value stays, while a negative one becomes 0.
    if (std::isfinite (b))
        state.setProperty (IDs::startBeat, juce::jmax (0.0, b), sequence.edit.getUndoManagerPtr());
}

double TempoSetting::getStartTime() const { return sequence.toTime (getStartBeat()); }
// Kept within 1 to 1000, so a stored 1500 reads as 1000.
double TempoSetting::getBpm() const { return juce::jlimit (minBpm, maxBpm, finiteOr (state[IDs::bpm], 120.0)); }

void TempoSetting::setBpm (double bpm)
{
    if (std::isfinite (bpm))
        state.setProperty (IDs::bpm, juce::jlimit (minBpm, maxBpm, bpm), sequence.edit.getUndoManagerPtr());
}

float TempoSetting::getCurve() const { return (float)juce::jlimit (-1.0, 1.0, finiteOr (state[IDs::curve], 1.0)); }

void TempoSetting::setCurve (float c)
{
    if (std::isfinite (c))
        state.setProperty (IDs::curve, juce::jlimit (-1.0f, 1.0f, c), sequence.edit.getUndoManagerPtr());
}

//==============================================================================
TimeSigSetting::TimeSigSetting (TempoSequence& s, const juce::ValueTree& v) : state (v), sequence (s) {}

double TimeSigSetting::getStartBeat() const { return juce::jmax (0.0, finiteOr (state[IDs::startBeat], 0.0)); }

void TimeSigSetting::setStartBeat (double b)
{
    if (std::isfinite (b))
        state.setProperty (IDs::startBeat, juce::jmax (0.0, b), sequence.edit.getUndoManagerPtr());
}

double TimeSigSetting::getStartTime() const { return sequence.toTime (getStartBeat()); }
// The cast drops the fraction before clamping: 3.9 reads as 3.
int TimeSigSetting::getNumerator() const { return juce::jlimit (1, 32, (int)finiteOr (state[IDs::numerator], 4.0)); }
int TimeSigSetting::getDenominator() const
{
    // The lower limit of 1 also keeps getBarLengthInBeats() from dividing by zero; 6/8 gives 6 * 4
    // / 8 = 3 quarter notes.
    return juce::jlimit (1, 32, (int)finiteOr (state[IDs::denominator], 4.0));
}

void TimeSigSetting::setNumerator (int n)
{
    state.setProperty (IDs::numerator, juce::jlimit (1, 32, n), sequence.edit.getUndoManagerPtr());
}

void TimeSigSetting::setDenominator (int d)
{
    state.setProperty (IDs::denominator, juce::jlimit (1, 32, d), sequence.edit.getUndoManagerPtr());
}
} // namespace nq::te
