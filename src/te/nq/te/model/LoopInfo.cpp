/*
 * Converts between a clip's stored loop properties and a LoopInfo, and between beats and tempo for
 * a given file length. The beat count is what is stored; the tempo is derived from it on demand.
 */
#include "nq/te/model/LoopInfo.h"

#include "nq/te/model/ModelIDs.h"

#include <cmath>

namespace nq::te
{
LoopInfo::LoopInfo (const juce::ValueTree& v)
{
    setNumBeats ((double)v[IDs::numBeats]);
    rootNote = (int)v.getProperty (IDs::rootNote, -1);
    numerator = juce::jlimit (1, 32, (int)v.getProperty (IDs::numerator, 4));
    denominator = juce::jlimit (1, 32, (int)v.getProperty (IDs::denominator, 4));
    oneShot = (bool)v[IDs::oneShot];
}

// NaN, infinite and negative counts become 0, which getBpm answers with a tempo of 0.
void LoopInfo::setNumBeats (double b) { numBeats = std::isfinite (b) ? juce::jmax (0.0, b) : 0.0; }

double LoopInfo::getBpm (const AudioFileInfo& info) const
{
    auto seconds = info.getLengthInSeconds();
    // 16 beats in 8 seconds give 16 * 60 / 8 = 120.
    return numBeats > 0.0 && seconds > 0.0 ? numBeats * 60.0 / seconds : 0.0;
}

void LoopInfo::setBpm (double bpm, const AudioFileInfo& info)
{
    // An unusable tempo leaves the beats as they were.
    if (std::isfinite (bpm) && bpm > 0.0)
        setNumBeats (bpm * info.getLengthInSeconds() / 60.0);
}

void LoopInfo::writeTo (juce::ValueTree& v, juce::UndoManager* um) const
{
    v.setProperty (IDs::numBeats, numBeats, um);
    v.setProperty (IDs::rootNote, rootNote, um);
    v.setProperty (IDs::numerator, numerator, um);
    v.setProperty (IDs::denominator, denominator, um);
    v.setProperty (IDs::oneShot, oneShot, um);
}
} // namespace nq::te
