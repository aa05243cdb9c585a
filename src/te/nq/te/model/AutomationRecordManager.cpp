/*
 * Records control moves made during playback and turns them into curve points when the pass ends.
 * Parameters report their changes and gestures here, and a parameter being written has an open
 * range that gathers its points in memory. A pass runs only while writing is on and the transport
 * plays; commit ends it by closing the open ranges and replacing the matching stretch of each
 * curve. Moves, releases and the commit first go through followLoopWrap, because the play head
 * jumps back when the transport loops.
 */
#include "nq/te/model/AutomationRecordManager.h"

#include "nq/te/model/AutomatableParameter.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/MasterTrack.h"
#include "nq/te/model/PluginCache.h"
#include "nq/te/model/Track.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/model/TransportPosition.h"

namespace nq::te
{
juce::String automationModeToString (AutomationMode mode)
{
    switch (mode)
    {
        case AutomationMode::touch: return "touch";
        case AutomationMode::latch: return "latch";
        case AutomationMode::write: return "write";
        case AutomationMode::read: break;
    }
    return "read";
}

// The match is exact, case included, so "Touch" reads as Read just as an empty string does.
AutomationMode automationModeFromString (const juce::String& text)
{
    for (auto mode : { AutomationMode::touch, AutomationMode::latch, AutomationMode::write })
        if (text == automationModeToString (mode))
            return mode;
    return AutomationMode::read;
}

AutomationRecordManager::AutomationRecordManager (Edit& e) : edit (e) {}

AutomationRecordManager::~AutomationRecordManager() = default;

void AutomationRecordManager::setReadingAutomation (bool shouldRead)
{
    if (reading.exchange (shouldRead) != shouldRead)
        listeners.call ([] (Listener& l) { l.automationModeChanged(); });
}

void AutomationRecordManager::setWritingAutomation (bool shouldWrite)
{
    if (writing == shouldWrite)
        return;
    if (!shouldWrite && playing)
        commit();
    writing = shouldWrite;
    // Playback is already under way, so tracks in Write mode get their ranges here, starting at
    // the current position rather than at the start of play.
    if (writing && playing)
        playStarted();
    listeners.call ([] (Listener& l) { l.automationModeChanged(); });
}

AutomationMode AutomationRecordManager::modeOf (const AutomatableParameter& param) const
{
    // the plug-in's node lies in its track's node, which holds the mode
    auto owner = param.plugin.state.getParent();
    // A plug-in whose node has no parent yields an empty text here, hence Read, and its moves are
    // not recorded.
    return automationModeFromString (owner[IDs::automationMode].toString());
}

// The pointer goes into the ranges vector, so it holds only until the next range is added or the
// vector is cleared.
AutomationRecordManager::Range* AutomationRecordManager::openRangeOf (const AutomatableParameter& param)
{
    for (auto& r : ranges)
        if (r.param == &param && r.open)
            return &r;
    return nullptr;
}

bool AutomationRecordManager::isWriting (const AutomatableParameter& param) const
{
    return const_cast<AutomationRecordManager*> (this)->openRangeOf (param) != nullptr;
}

void AutomationRecordManager::openRange (AutomatableParameter& param, AutomationMode mode)
{
    auto time = now();
    // the control takes over from where the curve has it, so writing starts without a jump
    auto value = param.getCurrentValue();
    param.setBaseValue (value);
    param.beingWritten.store (true);

    Range r;
    r.plugin = &param.plugin;
    r.param = &param;
    r.mode = mode;
    r.start = r.end = time;
    r.valueBefore = value;
    // followLoopWrap compares this count with the transport's to tell whether the range belongs to
    // an earlier turn of the loop.
    r.loopWraps = loopWrapsNow();
    r.points.push_back ({ time, value, 0.0f });
    ranges.push_back (std::move (r));
}

void AutomationRecordManager::closeRange (Range& r, double time)
{
    r.open = false;
    // The end never lies before the start: a range begun at 2.0 s and closed with the head at 1.5
    // s ends at 2.0 s. The added point holds the last value up to that end.
    r.end = juce::jmax (r.start, time);
    r.points.push_back ({ r.end, r.points.back().value, 0.0f });
    r.param->beingWritten.store (false);
}

void AutomationRecordManager::playStarted()
{
    playing = true;
    if (!passRunning())
        return;
    for (auto* track : getAllTracks (edit))
        if (automationModeFromString (track->state[IDs::automationMode].toString()) == AutomationMode::write)
            for (auto* param : track->getAllAutomatableParams())
                if (openRangeOf (*param) == nullptr)
                    openRange (*param, AutomationMode::write);
}

void AutomationRecordManager::playStopping()
{
    // This must come before playing is cleared, because passRunning would then be false and the
    // gathered moves would not be committed.
    if (passRunning())
        commit();
    playing = false;
}

void AutomationRecordManager::followLoopWrap()
{
    auto time = now();
    auto wraps = loopWrapsNow();
    auto loop = loopRangeNow();
    // New ranges wait in a list of their own, since adding to ranges inside the loop could move
    // its storage and leave r dangling.
    std::vector<Range> reopened;
    for (auto& r : ranges)
    {
        if (!r.open || r.loopWraps == wraps)
            continue;
        // this turn ends at the loop's end; the next goes on from the loop's start
        auto value = r.points.back().value;
        // With a loop from 4 s to 8 s, a last point at 7.5 s and the head now at 4.2 s, the old
        // range closes at 8 s and the next opens at 4 s with the same value.
        closeRange (r, juce::jmax (r.points.back().time, loop.getEnd()));
        Range next;
        next.plugin = r.plugin;
        next.param = r.param;
        next.mode = r.mode;
        // The value from before the first turn is carried over, so a Touch release after several
        // turns still returns to where the control was first touched.
        next.valueBefore = r.valueBefore;
        next.loopWraps = wraps;
        next.start = next.end = juce::jmin (time, loop.getStart());
        next.points.push_back ({ next.start, value, 0.0f });
        // closeRange has just cleared this flag, but the parameter is still being written.
        r.param->beingWritten.store (true);
        reopened.push_back (std::move (next));
    }
    for (auto& r : reopened)
        ranges.push_back (std::move (r));
}

void AutomationRecordManager::parameterChanged (AutomatableParameter& param, float value)
{
    if (!passRunning())
        return;
    followLoopWrap();
    auto* r = openRangeOf (param);
    if (r == nullptr)
    {
        auto mode = modeOf (param);
        // Latch starts with any change; Touch needs the control held
        if (mode == AutomationMode::latch || (mode == AutomationMode::touch && param.isGestureActive()))
            openRange (param, mode);
        // Looked up again because openRange adds to the vector, and because the mode may have
        // opened nothing.
        r = openRangeOf (param);
        if (r == nullptr)
            return;
    }
    // a move is a step: the old value holds up to it
    auto time = juce::jmax (r->points.back().time, now());
    // With the last point at 2.0 s and 0.3, a move to 0.8 at 2.5 s adds 0.3 and then 0.8, both at
    // 2.5 s. A further move to 0.9 at that same time only replaces the 0.8, so no more than two
    // points share a step.
    if (r->points.back().time < time)
        r->points.push_back ({ time, r->points.back().value, 0.0f });
    if (r->points.size() > 1 && r->points[r->points.size() - 2].time == time)
        r->points.back().value = value;
    else
        r->points.push_back ({ time, value, 0.0f });
}

void AutomationRecordManager::gestureBegan (AutomatableParameter& param)
{
    if (!passRunning() || openRangeOf (param) != nullptr)
        return;
    auto mode = modeOf (param);
    if (mode == AutomationMode::touch || mode == AutomationMode::latch)
        openRange (param, mode);
}

void AutomationRecordManager::gestureEnded (AutomatableParameter& param)
{
    // After a wrap the head lies before the range's start, so the range must be split at the loop
    // before it can be closed at the current time. Latch and Write ranges stay open on release.
    followLoopWrap();
    if (auto* r = openRangeOf (param); r != nullptr && r->mode == AutomationMode::touch)
    {
        closeRange (*r, now());
        // with no curve to play again, letting go gives the control back the value it was touched at
        if (!param.hasAutomationPoints())
            param.setBaseValue (r->valueBefore);
    }
}

void AutomationRecordManager::closeAll()
{
    followLoopWrap();
    auto time = now();
    for (auto& r : ranges)
        if (r.open)
            closeRange (r, time);
}

void AutomationRecordManager::commit()
{
    closeAll();
    if (ranges.empty())
        return;
    auto& um = edit.getUndoManager();
    um.beginNewTransaction ("Automation");
    // Ranges are applied in the order they were opened, which lets a later loop turn overwrite an
    // earlier one.
    for (auto& r : ranges)
        apply (r);
    // Starts a fresh transaction so that the next edit is not undone together with the automation.
    um.beginNewTransaction();
    ranges.clear();
}

void AutomationRecordManager::apply (Range& r)
{
    auto& curve = r.param->getCurve();
    auto* um = edit.getUndoManagerPtr();
    // Points put in by an earlier range of the same commit count too, so a second range on a curve
    // that began empty finds it filled.
    auto hadPoints = curve.getNumPoints() > 0;
    auto returns = hadPoints || r.mode == AutomationMode::touch;
    auto returnTime = r.end + touchReturnSeconds;
    // Read before the points are removed, as the old curve's value would be lost afterwards. For a
    // range ending at 3.0 s this is the value at 3.05 s, where the glide back ends.
    auto returnValue = hadPoints ? curve.getValueAt (returnTime, 0.0f) : r.valueBefore;

    curve.removePointsInRange (r.start, returns ? returnTime : r.end, um);
    for (auto& p : r.points)
        curve.addPoint (p.time, p.value, 0.0f, um);
    if (returns)
        curve.addPoint (returnTime, returnValue, 0.0f, um);
}

double AutomationRecordManager::now() const { return edit.getTransportPosition().getPosition(); }

juce::uint32 AutomationRecordManager::loopWrapsNow() const { return edit.getTransportPosition().getNumLoopWraps(); }

TimeRange AutomationRecordManager::loopRangeNow() const { return edit.getTransportPosition().getLoopRange(); }
} // namespace nq::te
