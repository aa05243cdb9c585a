/*
 * Stores a parameter's automation points as child nodes of its plug-in's state and works out the
 * curve's value at a time. Editing methods address a point by its index among the POINT children,
 * find the node by walking them, and write through the undo manager they are given. Insertion and
 * moving keep the nodes in time order, which the index lookups rely on. Reading a value copies the
 * points into a sorted vector and passes it to a free function that needs no tree.
 */
#include "nq/te/model/AutomationCurve.h"
#include "nq/te/core/FiniteValue.h"

#include "nq/te/model/ModelIDs.h"

#include <cmath>

namespace nq::te
{
namespace
{
float shapeFraction (float x, float curve) noexcept
{
    curve = juce::jlimit (-1.0f, 1.0f, curve);
    if (curve == 0.0f)
        return x;
    return std::pow (x, std::pow (4.0f, -curve));
}
} // namespace

float getAutomationValueAt (const AutomationCurvePoint* points, size_t numPoints, double time,
                            float valueWhenEmpty) noexcept
{
    if (numPoints == 0)
        return valueWhenEmpty;
    if (time <= points[0].time)
        return points[0].value;
    if (time >= points[numPoints - 1].time)
        return points[numPoints - 1].value;

    // the first point after `time`; the segment before it holds the time
    size_t lo = 0, hi = numPoints - 1;
    // The early returns leave a time strictly between the first and last points. Each step keeps
    // points[lo].time <= time < points[hi].time, so the loop ends on two neighbours around it.
    while (hi - lo > 1)
    {
        auto mid = (lo + hi) / 2;
        if (points[mid].time <= time)
            lo = mid;
        else
            hi = mid;
    }
    auto& a = points[lo];
    auto& b = points[hi];
    auto span = b.time - a.time;
    if (span <= 0.0)
        return b.value;
    // For points at 1 s (value 0) and 3 s (value 8), time 1.5 gives x = 0.25: a straight segment
    // returns 2, and a curve of 0.5 returns 4.
    auto x = (float)((time - a.time) / span);
    return a.value + (b.value - a.value) * shapeFraction (x, a.curve);
}

AutomationCurve::AutomationCurve (const juce::ValueTree& plugin, const juce::String& id)
    : pluginState (plugin), paramID (id)
{
}

juce::ValueTree AutomationCurve::getState() const
{
    // The first match wins. The returned tree refers to the live node, so changes through it reach
    // the plug-in's state.
    for (auto child : pluginState)
        if (child.hasType (IDs::AUTOMATIONCURVE) && child[IDs::paramID].toString() == paramID)
            return child;
    return {};
}

juce::ValueTree AutomationCurve::getOrCreateState (juce::UndoManager* um)
{
    auto existing = getState();
    if (existing.isValid())
        return existing;
    juce::ValueTree curve (IDs::AUTOMATIONCURVE);
    curve.setProperty (IDs::paramID, paramID, nullptr);
    // Only the attachment is undoable; the id was set beforehand, so the node never appears in the
    // plug-in's state without it.
    pluginState.appendChild (curve, um);
    return curve;
}

juce::ValueTree AutomationCurve::getPointState (int index) const
{
    int n = 0;
    // Counts POINT children only, so other child types do not shift the index. A negative or too
    // large index gives an invalid tree.
    for (auto child : getState())
        if (child.hasType (IDs::POINT) && n++ == index)
            return child;
    return {};
}

int AutomationCurve::getNumPoints() const
{
    int n = 0;
    for (auto child : getState())
        n += child.hasType (IDs::POINT) ? 1 : 0;
    return n;
}

double AutomationCurve::getPointTime (int index) const
{
    return juce::jmax (0.0, finiteOr (getPointState (index)[IDs::t], 0.0));
}

float AutomationCurve::getPointValue (int index) const { return (float)finiteOr (getPointState (index)[IDs::v], 0.0); }

float AutomationCurve::getPointCurve (int index) const
{
    return juce::jlimit (-1.0f, 1.0f, (float)finiteOr (getPointState (index)[IDs::c], 0.0));
}

// Sorted by time, with equal times left in node order. An index into the result matches
// getPointTime's index only while the nodes themselves are in order.
std::vector<AutomationCurvePoint> AutomationCurve::getPoints() const
{
    std::vector<AutomationCurvePoint> points;
    for (auto child : getState())
        if (child.hasType (IDs::POINT))
            points.push_back ({ juce::jmax (0.0, finiteOr (child[IDs::t], 0.0)), (float)finiteOr (child[IDs::v], 0.0),
                                juce::jlimit (-1.0f, 1.0f, (float)finiteOr (child[IDs::c], 0.0)) });
    // a hand-edited file may hold them out of order
    std::stable_sort (points.begin(), points.end(), [] (auto& a, auto& b) { return a.time < b.time; });
    return points;
}

float AutomationCurve::getValueAt (double time, float valueWhenEmpty) const
{
    auto points = getPoints();
    return getAutomationValueAt (points.data(), points.size(), time, valueWhenEmpty);
}

int AutomationCurve::insertionIndexFor (double time) const
{
    auto n = getNumPoints();
    int index = 0;
    // Passes points at an equal time: with points at 0, 1, 1 and 2, time 1 gives index 3.
    while (index < n && getPointTime (index) <= time)
        ++index;
    return index;
}

int AutomationCurve::addPoint (double time, float value, float curve, juce::UndoManager* um)
{
    time = std::isfinite (time) ? juce::jmax (0.0, time) : 0.0;
    auto index = insertionIndexFor (time);
    auto curveState = getOrCreateState (um);

    juce::ValueTree point (IDs::POINT);
    point.setProperty (IDs::t, time, nullptr);
    point.setProperty (IDs::v, std::isfinite (value) ? value : 0.0f, nullptr);
    point.setProperty (IDs::c, std::isfinite (curve) ? juce::jlimit (-1.0f, 1.0f, curve) : 0.0f, nullptr);

    // child index of the point that will follow the new one
    auto before = getPointState (index);
    // The point index is turned into a child index, since the node may hold other children; -1
    // appends when no point follows. The properties are already set, so one undoable step adds a
    // complete point.
    curveState.addChild (point, before.isValid() ? curveState.indexOf (before) : -1, um);
    return index;
}

int AutomationCurve::movePoint (int index, double newTime, float newValue, bool removeInterveningPoints,
                                juce::UndoManager* um)
{
    auto point = getPointState (index);
    if (!point.isValid())
        return -1;
    newTime = std::isfinite (newTime) ? juce::jmax (0.0, newTime) : 0.0;
    auto oldTime = getPointTime (index);
    auto curveState = getState();

    if (removeInterveningPoints)
    {
        auto lo = juce::jmin (oldTime, newTime), hi = juce::jmax (oldTime, newTime);
        // Runs backwards so that a removal does not shift the children still to be checked. Both
        // ends count, so other points exactly at the old or new time go too.
        for (int i = curveState.getNumChildren(); --i >= 0;)
        {
            auto child = curveState.getChild (i);
            auto t = finiteOr (child[IDs::t], 0.0);
            if (child != point && child.hasType (IDs::POINT) && t >= lo && t <= hi)
                curveState.removeChild (i, um);
        }
    }

    point.setProperty (IDs::t, newTime, um);
    // A non-finite value keeps the point's old value, though the time has still changed.
    if (std::isfinite (newValue))
        point.setProperty (IDs::v, newValue, um);

    // keep time order: the point goes after the points at or before its time
    auto from = curveState.indexOf (point);
    int to = 0;
    for (int i = 0; i < curveState.getNumChildren(); ++i)
    {
        auto child = curveState.getChild (i);
        if (child != point && child.hasType (IDs::POINT) && finiteOr (child[IDs::t], 0.0) <= newTime)
            to = i + 1;
    }
    // Taking the point out shifts later children down by one. With times 0, 1, 2, 3, moving index
    // 1 to 2.5 gives to = 3, reduced to 2, and the order becomes 0, 2, 2.5, 3.
    if (to > from)
        --to;
    if (to != from)
        curveState.moveChild (from, to, um);

    // Counted afresh, because removals and the move may have changed the index, and children of
    // other types do not count.
    int result = 0;
    for (auto child : curveState)
    {
        if (child == point)
            return result;
        result += child.hasType (IDs::POINT) ? 1 : 0;
    }
    return -1;
}

void AutomationCurve::removePoint (int index, juce::UndoManager* um)
{
    auto point = getPointState (index);
    if (point.isValid())
        point.getParent().removeChild (point, um);
}

void AutomationCurve::removePointsInRange (double start, double end, juce::UndoManager* um)
{
    auto curveState = getState();
    for (int i = curveState.getNumChildren(); --i >= 0;)
    {
        auto child = curveState.getChild (i);
        auto t = finiteOr (child[IDs::t], 0.0);
        if (child.hasType (IDs::POINT) && t >= start && t <= end)
            curveState.removeChild (i, um);
    }
}

void AutomationCurve::clear (juce::UndoManager* um)
{
    auto curveState = getState();
    // Removes the points but keeps the curve's node and its paramID; without a node there are no
    // children and nothing happens.
    for (int i = curveState.getNumChildren(); --i >= 0;)
        if (curveState.getChild (i).hasType (IDs::POINT))
            curveState.removeChild (i, um);
}
} // namespace nq::te
