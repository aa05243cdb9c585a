#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace nq::te
{
/** One point of an automation curve. `curve` shapes the segment from this point to the next:
    0 is a straight line; for other values (held to -1..1) the fraction x of the way between
    the two values is reached at x^(4^-curve) of the time, so positive values rise early
    (fast start, slow end) and negative values rise late. The last point holds its value. */
struct AutomationCurvePoint
{
    double time = 0.0;
    float value = 0.0f;
    float curve = 0.0f;
};

/** The value of a sorted point list at a time: before the first point the first value,
    after the last point the last value, `valueWhenEmpty` without points. Allocates
    nothing, so the audio thread reads curves through it. */
float getAutomationValueAt (const AutomationCurvePoint* points, size_t numPoints, double time,
                            float valueWhenEmpty) noexcept;

/** The automation of one parameter: a view over the AUTOMATIONCURVE child (with the
    parameter's `paramID`) of its plug-in's PLUGIN node, whose POINT children (time `t` in
    seconds, value `v`, shape `c`) are kept in time order. The node is made with the first
    point. Message thread only; the audio thread plays copies held by its plan. */
class AutomationCurve
{
public:
    AutomationCurve (const juce::ValueTree& pluginState, const juce::String& paramID);

    int getNumPoints() const;
    double getPointTime (int index) const;
    float getPointValue (int index) const;
    float getPointCurve (int index) const;
    std::vector<AutomationCurvePoint> getPoints() const;

    float getValueAt (double time, float valueWhenEmpty) const;

    /** Adds a point after any points at the same time; returns its index. */
    int addPoint (double time, float value, float curve, juce::UndoManager*);
    /** Moves a point to a new time and value and returns its index in time order. With
        `removeInterveningPoints`, the points it passes over are removed. */
    int movePoint (int index, double newTime, float newValue, bool removeInterveningPoints, juce::UndoManager*);
    void removePoint (int index, juce::UndoManager*);
    /** Removes the points from `start` to `end`, both included. */
    void removePointsInRange (double start, double end, juce::UndoManager*);
    void clear (juce::UndoManager*);

    /** The curve's node; invalid until it has held a point. */
    juce::ValueTree getState() const;

private:
    juce::ValueTree pluginState;
    juce::String paramID;

    juce::ValueTree getOrCreateState (juce::UndoManager*);
    juce::ValueTree getPointState (int index) const;
    int insertionIndexFor (double time) const;
};
} // namespace nq::te
