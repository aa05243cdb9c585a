/*
 * Converts between seconds, beats and bar positions through the tempo sequence of the open edit,
 * and reads or changes its tempo, time signature, loop range and metronome. The queries and
 * setters fetch the edit from the project on each call and keep no copy of it, so they follow a
 * project switch by themselves. When no edit is open, the conversions use fixed factors for 120
 * BPM in 4/4. The setters don't notify anyone directly: they change the edit, and the value tree
 * callbacks pick out the changes that matter and request one asynchronous update.
 */
#include "nq/services/timeline/TimelineService.h"

#include "nq/te/devices/DeviceManager.h"
#include "nq/te/model/Edit.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/model/TempoSequence.h"
#include "nq/te/playback/TransportControl.h"

#include <algorithm>

namespace nq::services
{
namespace
{
constexpr double defaultBpm = 120.0;

// The test for emptiness is needed because containsOnly() is also true for an empty string. Signs
// and spaces fail too, so a piece that passes can't turn into a negative number.
bool isAllDigits (const juce::String& s) { return s.isNotEmpty() && s.containsOnly ("0123456789"); }
} // namespace

TimelineService::TimelineService (ProjectService& projectToUse)
    : EditTreeService (projectToUse, &Listener::timelineChanged)
{
}

TimelineService::~TimelineService() = default;

void TimelineService::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    // Clips, plug-ins and other nodes come through this callback as well; without the filter,
    // edits unrelated to the timeline would wake the listeners.
    if (child.hasType (te::IDs::TEMPO) || child.hasType (te::IDs::TIMESIG))
        triggerAsyncUpdate();
}

void TimelineService::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (child.hasType (te::IDs::TEMPO) || child.hasType (te::IDs::TIMESIG))
        triggerAsyncUpdate();
}

void TimelineService::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // A change to any property of a tempo, time signature or transport node counts, but on the
    // click track just the on/off switch does.
    if (node.hasType (te::IDs::TEMPO) || node.hasType (te::IDs::TIMESIG) || node.hasType (te::IDs::TRANSPORT) ||
        (node.hasType (te::IDs::CLICKTRACK) && property == te::IDs::active))
        triggerAsyncUpdate();
}

//==============================================================================
double TimelineService::getTempoBpm() const
{
    auto* edit = project.getEdit();
    // Index 0 is the first tempo of the edit, so tempo changes later in the song don't show up in
    // this value.
    return edit != nullptr ? edit->getTempoSequence().getTempo (0)->getBpm() : defaultBpm;
}

void TimelineService::setTempoBpm (double bpm)
{
    project.beginUndoStep (TRANS ("Change tempo"));
    // NaN has to be caught beforehand, since it fails both comparisons in jlimit() and would pass
    // through unchanged. Infinity is no problem: it is limited to 400.
    if (auto* edit = project.getEdit(); edit != nullptr && !std::isnan (bpm))
        edit->getTempoSequence().getTempo (0)->setBpm (juce::jlimit (20.0, 400.0, bpm));
}

TimeSignature TimelineService::getTimeSignature() const
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return {};
    auto* sig = edit->getTempoSequence().getTimeSig (0);
    return { sig->getNumerator(), sig->getDenominator() };
}

void TimelineService::setTimeSignature (TimeSignature signature)
{
    project.beginUndoStep (TRANS ("Change time signature"));
    auto* edit = project.getEdit();
    const int d = signature.denominator;
    // Both halves are checked before either is written, so a rejected signature such as 3/5 can't
    // leave a new numerator over the old denominator.
    if (edit == nullptr || signature.numerator < 1 || signature.numerator > 32 ||
        !(d == 2 || d == 4 || d == 8 || d == 16))
        return;
    auto* sig = edit->getTempoSequence().getTimeSig (0);
    sig->setNumerator (signature.numerator);
    sig->setDenominator (d);
}

double TimelineService::secondsToBeats (double seconds) const
{
    auto* edit = project.getEdit();
    // At 120 BPM one second holds two beats, so 3 s gives 6 beats. With an edit, negative times
    // count as 0.
    return edit != nullptr ? edit->getTempoSequence().toBeats (std::max (0.0, seconds)) : seconds * 2.0;
}

double TimelineService::beatsToSeconds (double beats) const
{
    auto* edit = project.getEdit();
    return edit != nullptr ? edit->getTempoSequence().toTime (std::max (0.0, beats)) : beats * 0.5;
}

juce::String TimelineService::formatBarsBeats (double seconds) const
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return "001.01.000";
    return edit->getTempoSequence().toBarsAndBeats (std::max (0.0, seconds)).toString();
}

std::optional<double> TimelineService::parseBarsBeats (const juce::String& text) const
{
    juce::StringArray pieces;
    // Dots and colons both separate, and empty pieces are dropped, so "2.3", "2:3" and "2..3" all
    // mean bar 2, beat 3.
    pieces.addTokens (text.trim(), ".:", "");
    pieces.removeEmptyStrings (false);
    if (pieces.isEmpty() || pieces.size() > 3)
        return std::nullopt;
    // Nine digits give at most 999999999, which fits in an int; a longer piece could overflow in
    // getIntValue().
    for (const auto& piece : pieces)
        if (!isAllDigits (piece) || piece.length() > 9)
            return std::nullopt;

    const int bar = pieces[0].getIntValue();
    // Left-out pieces mean the start: "5" is bar 5, beat 1, tick 0.
    const int beat = pieces.size() > 1 ? pieces[1].getIntValue() : 1;
    const int tick = pieces.size() > 2 ? pieces[2].getIntValue() : 0;
    if (bar < 1 || beat < 1 || tick >= 480)
        return std::nullopt;

    // Bars and beats count from 1 in the text but from 0 in the calculation. "2.3.240" gives 2 +
    // 240/480 = 2.5 beats into bar index 1; without an edit that is (4 + 2.5) * 0.5 = 3.25 s.
    const double beatInBar = (beat - 1) + tick / 480.0;
    if (auto* edit = project.getEdit())
        return edit->getTempoSequence().toTime (te::BarsAndBeats { bar - 1, beatInBar });
    return (4.0 * (bar - 1) + beatInBar) * 0.5;
}

double TimelineService::barLengthSeconds (double seconds) const
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return 2.0;
    auto& tempo = edit->getTempoSequence();
    const double t = std::max (0.0, seconds);
    // The length is fixed in beats by the signature in force at the time, then measured in seconds
    // as the distance between two converted positions. Multiplying by the current tempo instead
    // would miss a tempo change within the bar.
    const double barBeats = tempo.getTimeSigAt (t).getBarLengthInBeats();
    const double b = tempo.toBeats (t);
    return tempo.toTime (b + barBeats) - tempo.toTime (b);
}

double TimelineService::deviceSampleRate() const
{
    auto* edit = project.getEdit();
    const double rate = edit != nullptr ? te::getEngine (*edit).getDeviceManager().getSampleRate() : 0.0;
    // A rate of 0 stands for no edit or no usable device rate; the fallback lets callers divide by
    // the result.
    return rate > 0.0 ? rate : 48000.0;
}

//==============================================================================
bool TimelineService::isLooping() const
{
    auto* edit = project.getEdit();
    return edit != nullptr && edit->getTransport().isLooping();
}

void TimelineService::setLooping (bool shouldLoop)
{
    if (auto* edit = project.getEdit())
        edit->getTransport().setLooping (shouldLoop);
}

LoopRange TimelineService::getLoopRange() const
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return {};
    const auto range = edit->getTransport().getLoopRange();
    return { range.getStart(), range.getEnd() };
}

void TimelineService::setLoopRange (LoopRange range)
{
    if (auto* edit = project.getEdit(); edit != nullptr && std::isfinite (range.start) && std::isfinite (range.end))
    {
        // A range given backwards is turned round: 8 to 3 becomes 3 to 8. Negative ends are cut
        // off at 0, and with low among the candidates for the end, -4 to -2 becomes the empty
        // range 0 to 0 rather than one that ends before it starts.
        const double low = std::max (0.0, std::min (range.start, range.end));
        edit->getTransport().setLoopRange ({ low, std::max ({ range.start, range.end, low }) });
    }
}

bool TimelineService::isMetronomeEnabled() const
{
    auto* edit = project.getEdit();
    return edit != nullptr && edit->isClickTrackEnabled();
}

void TimelineService::setMetronomeEnabled (bool enabled)
{
    if (auto* edit = project.getEdit())
        edit->setClickTrackEnabled (enabled);
}
} // namespace nq::services
