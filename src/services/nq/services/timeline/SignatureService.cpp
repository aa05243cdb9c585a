// The tempo, time-signature and key maps of the open project and their change notification.
#include "nq/services/timeline/SignatureService.h"
#include "nq/services/timeline/TimeValues.h"

#include "nq/services/midi/ScaleNames.h"
#include "nq/services/ServiceError.h"

#include "nq/te/model/Edit.h"
#include "nq/te/model/PitchSequence.h"
#include "nq/te/model/TempoSequence.h"

#include <algorithm>
#include <cmath>

namespace nq::services
{
namespace
{
// NaN is caught first because the comparisons in jlimit would let it through; infinity ends at
// 400.
double limitedBpm (double bpm) { return std::isnan (bpm) ? 120.0 : juce::jlimit (20.0, 400.0, bpm); }
// Curve 0 glides to the next point and curve 1 holds the tempo. getTempoPoints reads it back as a
// ramp when the size of the curve is below 0.999, so the two must stay in step.
float curveFor (bool ramp) { return ramp ? 0.0f : 1.0f; }
// Denominators need not be powers of two, so 7/12 passes. The lower bound also keeps the
// denominator from zero, by which the timeline grid divides.
bool inSignatureRange (TimeSignature s)
{
    return s.numerator >= 1 && s.numerator <= 32 && s.denominator >= 1 && s.denominator <= 32;
}

// The result carries no value, so the methods that return an index take out its error and wrap it
// again.
core::Result<void> noProject() { return serviceError (core::ErrorCode::invalidRequest, "No project is open."); }
} // namespace

SignatureService::SignatureService (ProjectService& projectToUse)
    : EditTreeService (projectToUse, &Listener::signatureChanged)
{
}

SignatureService::~SignatureService() = default;

// Looks only at the type of the node itself, not at its parents or children.
bool SignatureService::isSignatureTree (const juce::ValueTree& tree)
{
    return tree.hasType (te::IDs::TEMPO) || tree.hasType (te::IDs::TIMESIG) || tree.hasType (te::IDs::PITCH);
}

// A property change is judged by the node that holds the property, while adding and removing are
// judged by the child, since the parent is only the container. The update is asynchronous, so an
// edit that writes several properties, such as numerator and denominator, is reported once.
void SignatureService::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier&)
{
    if (isSignatureTree (node))
        triggerAsyncUpdate();
}

void SignatureService::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (isSignatureTree (child))
        triggerAsyncUpdate();
}

void SignatureService::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (isSignatureTree (child))
        triggerAsyncUpdate();
}

//==============================================================================
juce::Array<TempoPointInfo> SignatureService::getTempoPoints() const
{
    // The index given out is the position in the map, the one that the set, move and remove
    // methods take. It holds only until points are added, removed or reordered.
    juce::Array<TempoPointInfo> points;
    if (auto* edit = project.getEdit())
    {
        auto& tempo = edit->getTempoSequence();
        for (int i = 0; i < tempo.getNumTempos(); ++i)
            if (auto* t = tempo.getTempo (i))
                points.add ({ i, t->getStartBeat(), tempo.toTime (t->getStartBeat()), t->getBpm(),
                              std::abs (t->getCurve()) < 0.999f });
    }
    return points;
}

double SignatureService::getTempoAt (double seconds) const
{
    auto* edit = project.getEdit();
    return edit != nullptr ? edit->getTempoSequence().getBpmAt (notNegative (seconds)) : 120.0;
}

// Index 0 is allowed here, since the point keeps its place and only its values change. Both checks
// come before the undo step, so a refused call opens none.
core::Result<void> SignatureService::setTempoPoint (int index, double bpm, bool ramp)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return noProject();
    auto* point = edit->getTempoSequence().getTempo (index);
    if (point == nullptr)
        return serviceError (core::ErrorCode::notFound, "Tempo point does not exist.");
    project.beginUndoStep (TRANS ("Change tempo"));
    point->setBpm (limitedBpm (bpm));
    point->setCurve (curveFor (ramp));
    return {};
}

// Returns the index of the new point in the map; points after it move up by one, so indices read
// earlier no longer fit.
core::Result<int> SignatureService::insertTempoPoint (double seconds, double bpm, bool ramp)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return std::unexpected (noProject().error());
    project.beginUndoStep (TRANS ("Set tempo point"));
    auto& tempo = edit->getTempoSequence();
    // The beat is worked out as an argument, so it comes from the map as it was before the
    // insertion.
    auto* point = tempo.insertTempo (tempo.toBeats (notNegative (seconds)), limitedBpm (bpm), curveFor (ramp));
    if (point == nullptr)
        return serviceError (core::ErrorCode::failed, "Could not create the tempo point.");
    // Written to the returned point itself, so that it ends with these values whatever insertTempo
    // did with its arguments.
    point->setBpm (limitedBpm (bpm));
    point->setCurve (curveFor (ramp));
    return tempo.indexOfTempo (point);
}

core::Result<void> SignatureService::moveTempoPoint (int index, double seconds)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return noProject();
    auto& tempo = edit->getTempoSequence();
    // Besides protecting the first point, the lower bound makes sure that there is a point at
    // index - 1 to measure from.
    if (index < 1 || index >= tempo.getNumTempos())
        return serviceError (core::ErrorCode::invalidRequest, "The first tempo point stays at the start.");
    // The map's own conversion would count the moved point's tempo from its old start on. The
    // point stays between its neighbours, so up to its new start the tempo before it holds; held
    // at a steady tempo, that gives the beat exactly. A ramp before it depends on the point itself.
    const auto& previous = *tempo.getTempo (index - 1);
    // Example: the point before is at beat 0 with 120 bpm, the moved one at beat 4 (2 s) with 60
    // bpm. Moving it to 3 s gives 0 + 3 * 120 / 60 = beat 6, while toBeats would give beat 5, as
    // it counts the last second at 60 bpm.
    const double target =
        previous.isRamp() ? tempo.toBeats (notNegative (seconds))
                          : previous.getStartBeat() + (notNegative (seconds) - tempo.toTime (previous.getStartBeat())) *
                                                          previous.getBpm() / 60.0;
    project.beginUndoStep (TRANS ("Move tempo point"));
    // moveTempoStart takes a distance in beats, not a position: from beat 4 to beat 6 it gets 2.
    tempo.moveTempoStart (index, target - tempo.getTempo (index)->getStartBeat(), false);
    return {};
}

core::Result<void> SignatureService::removeTempoPoint (int index)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return noProject();
    auto& tempo = edit->getTempoSequence();
    // Index 0 is refused so that a tempo remains in force from the project start.
    if (index < 1 || index >= tempo.getNumTempos())
        return serviceError (core::ErrorCode::invalidRequest, "The first tempo point cannot be removed.");
    project.beginUndoStep (TRANS ("Remove tempo point"));
    tempo.removeTempo (index, false);
    return {};
}

//==============================================================================
juce::Array<TimeSignaturePointInfo> SignatureService::getTimeSignaturePoints() const
{
    juce::Array<TimeSignaturePointInfo> points;
    if (auto* edit = project.getEdit())
    {
        auto& tempo = edit->getTempoSequence();
        for (int i = 0; i < tempo.getNumTimeSigs(); ++i)
            if (auto* sig = tempo.getTimeSig (i))
            {
                const double seconds = tempo.toTime (sig->getStartBeat());
                // The engine counts bars from 0 and the views from 1: in 4/4 a change at beat 16
                // has four bars before it and is shown at bar 5.
                points.add ({ i, sig->getStartBeat(), seconds, tempo.toBarsAndBeats (seconds).bars + 1,
                              sig->getNumerator(), sig->getDenominator() });
            }
    }
    return points;
}

core::Result<void> SignatureService::setTimeSignature (int index, TimeSignature signature)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return noProject();
    auto* sig = edit->getTempoSequence().getTimeSig (index);
    if (sig == nullptr)
        return serviceError (core::ErrorCode::notFound, "Time signature change does not exist.");
    // Checked before the first write, so a bad denominator cannot leave a signature with only its
    // numerator changed.
    if (!inSignatureRange (signature))
        return serviceError (core::ErrorCode::invalidRequest, "Time signature outside 1..32.");
    project.beginUndoStep (TRANS ("Change time signature"));
    sig->setNumerator (signature.numerator);
    sig->setDenominator (signature.denominator);
    return {};
}

core::Result<int> SignatureService::insertTimeSignature (double seconds, TimeSignature signature)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return std::unexpected (noProject().error());
    if (!inSignatureRange (signature))
        return serviceError (core::ErrorCode::invalidRequest, "Time signature outside 1..32.");

    auto& tempo = edit->getTempoSequence();
    // Only the bar number is kept and the beats within it are dropped, so a change falls on a bar
    // line. In 4/4 at 120 bpm, 5 s is beat 10 in bar 2 (from 0), and the change goes to beat 8.
    const auto bar = tempo.toBarsAndBeats (notNegative (seconds)).bars;
    const double barStart = tempo.barsAndBeatsToBeat ({ bar, 0.0 });
    project.beginUndoStep (TRANS ("Set time signature"));
    // The insertion takes only a position, so the signature is written to the new point
    // afterwards, within the same undo step.
    auto* sig = tempo.insertTimeSig (barStart);
    if (sig == nullptr)
        return serviceError (core::ErrorCode::failed, "Could not create the time signature.");
    sig->setNumerator (signature.numerator);
    sig->setDenominator (signature.denominator);
    return tempo.indexOfTimeSig (sig);
}

core::Result<void> SignatureService::removeTimeSignature (int index)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return noProject();
    auto& tempo = edit->getTempoSequence();
    if (index < 1 || index >= tempo.getNumTimeSigs())
        return serviceError (core::ErrorCode::invalidRequest, "The first time signature cannot be removed.");
    project.beginUndoStep (TRANS ("Remove time signature change"));
    tempo.removeTimeSig (index);
    return {};
}

//==============================================================================
KeyPointInfo SignatureService::keyInfoFor (int index) const
{
    // Without a project, or for an index that does not exist, the default comes back: index 0, C
    // Major values, but no name. Callers must not take it for a key that was read.
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return {};
    auto* pitch = edit->getPitchSequence().getPitch (index);
    if (pitch == nullptr)
        return {};
    const int root = pitchClassOf (pitch->getPitch());
    // scaleKindOf reads what engineScaleType writes in setKey and insertKey; a scale added to one
    // needs its counterpart in the other.
    const auto scale = scaleKindOf (pitch->getScaleID());
    return { index, pitch->getStartBeat(),   edit->getTempoSequence().toTime (pitch->getStartBeat()), root,
             scale, getKeyName (root, scale) };
}

juce::Array<KeyPointInfo> SignatureService::getKeyPoints() const
{
    juce::Array<KeyPointInfo> points;
    if (auto* edit = project.getEdit())
        for (int i = 0; i < edit->getPitchSequence().getNumPitches(); ++i)
            points.add (keyInfoFor (i));
    return points;
}

KeyPointInfo SignatureService::getProjectKey() const { return keyInfoFor (0); }

KeyPointInfo SignatureService::getKeyAt (double seconds) const
{
    auto* edit = project.getEdit();
    // getPitchAt returns a reference and so has no way to report that there is no key; an empty
    // map has to be ruled out before the call.
    if (edit == nullptr || edit->getPitchSequence().getNumPitches() == 0)
        return {};
    auto& pitches = edit->getPitchSequence();
    return keyInfoFor (pitches.indexOfPitch (&pitches.getPitchAt (notNegative (seconds))));
}

// Index 0 is allowed, and this is how the project key is changed. The root goes through
// pitchClassOf, as it does on reading, so its octave is not kept.
core::Result<void> SignatureService::setKey (int index, int root, ScaleKind scale)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return noProject();
    auto* pitch = edit->getPitchSequence().getPitch (index);
    if (pitch == nullptr)
        return serviceError (core::ErrorCode::notFound, "Key change does not exist.");
    project.beginUndoStep (TRANS ("Change key"));
    pitch->setPitch (pitchClassOf (root));
    pitch->setScaleID (engineScaleType (scale));
    return {};
}

core::Result<int> SignatureService::insertKey (double seconds, int root, ScaleKind scale)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return std::unexpected (noProject().error());
    project.beginUndoStep (TRANS ("Set key"));
    auto& pitches = edit->getPitchSequence();
    // insertPitch takes no scale, so the scale follows once the key exists.
    auto* pitch = pitches.insertPitch (edit->getTempoSequence().toBeats (notNegative (seconds)), pitchClassOf (root));
    if (pitch == nullptr)
        return serviceError (core::ErrorCode::failed, "Could not create the key.");
    pitch->setScaleID (engineScaleType (scale));
    return pitches.indexOfPitch (pitch);
}

core::Result<void> SignatureService::moveKey (int index, double seconds)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return noProject();
    auto& pitches = edit->getPitchSequence();
    if (index < 1 || index >= pitches.getNumPitches())
        return serviceError (core::ErrorCode::invalidRequest, "The project key stays at the start.");
    project.beginUndoStep (TRANS ("Move key change"));
    // Key changes do not affect tempo, so the map's own conversion is right here, unlike in
    // moveTempoPoint.
    pitches.getPitch (index)->setStartBeat (edit->getTempoSequence().toBeats (notNegative (seconds)));
    // A key may be moved past its neighbours, and setting the beat alone does not reorder the
    // list. Afterwards the key can have another index, which is not returned, so callers must read
    // the key points again.
    pitches.sortEvents();
    return {};
}

core::Result<void> SignatureService::removeKey (int index)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return noProject();
    auto& pitches = edit->getPitchSequence();
    // The range check also guarantees that getPitch finds a key, as its result is used without a
    // null test.
    if (index < 1 || index >= pitches.getNumPitches())
        return serviceError (core::ErrorCode::invalidRequest, "The project key cannot be removed.");
    project.beginUndoStep (TRANS ("Remove key change"));
    pitches.getPitch (index)->removeFromEdit();
    return {};
}
} // namespace nq::services
