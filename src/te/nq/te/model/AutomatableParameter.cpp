/*
 * Chooses between the owner's stored value and the curve's value, and passes changes on to the
 * edit. Curve values arrive through two atomics, and getCurrentValue returns them while
 * automationActive is set and the base value otherwise. User changes take another path: they are
 * limited, stored through setBaseValue and then reported to the automation recorder. Gestures come
 * as a begin and an end, and repeats of either are ignored.
 */
#include "nq/te/model/AutomatableParameter.h"

#include "nq/te/model/AutomationRecordManager.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/ParameterChangeHandler.h"
#include "nq/te/model/Plugin.h"

#include <cmath>
#include <utility>

namespace nq::te
{
AutomatableParameter::AutomatableParameter (Plugin& owner, const juce::String& id, const juce::String& displayName,
                                            juce::NormalisableRange<float> valueRange)
    : plugin (owner), paramID (id), name (displayName), range (valueRange), curve (owner.state, id)
{
}

AutomatableParameter::~AutomatableParameter() = default;

EditItemID AutomatableParameter::getOwnerID() const { return plugin.getItemID(); }

juce::String AutomatableParameter::getFullName() const { return plugin.getName() + " >> " + name; }

float AutomatableParameter::getCurrentValue() const noexcept
{
    if (automationActive.load (std::memory_order_relaxed))
        return automationValue.load (std::memory_order_relaxed);
    return getBaseValue();
}

void AutomatableParameter::setParameter (float value, juce::NotificationType)
{
    if (!std::isfinite (value))
        return;
    // Limited first, then snapped to the range's legal steps; the owner and the recorder both get
    // this same value.
    value = range.snapToLegalValue (juce::jlimit (range.start, range.end, value));
    setBaseValue (value);
    plugin.noteSoundMayChange();
    plugin.edit.getAutomationRecordManager().parameterChanged (*this, value);
}

void AutomatableParameter::pluginMovedValue (float value)
{
    // Only the recorder hears of it: setBaseValue is not called, and the value is limited but not
    // snapped.
    if (std::isfinite (value))
        plugin.edit.getAutomationRecordManager().parameterChanged (*this, juce::jlimit (range.start, range.end, value));
}

void AutomatableParameter::setNormalisedParameter (float value, juce::NotificationType n)
{
    if (std::isfinite (value))
        setParameter (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, value)), n);
}

void AutomatableParameter::parameterChangeGestureBegin()
{
    // exchange sets the flag and returns its old state, so a second begin during one touch reports
    // nothing.
    if (std::exchange (gestureActive, true))
        return;
    plugin.edit.getParameterChangeHandler().parameterChanged (*this); // a touch while learning
    plugin.edit.getAutomationRecordManager().gestureBegan (*this);
}

void AutomatableParameter::parameterChangeGestureEnd()
{
    if (!std::exchange (gestureActive, false))
        return;
    plugin.edit.getAutomationRecordManager().gestureEnded (*this);
}

juce::String AutomatableParameter::valueToString (float value) const { return juce::String (value, 2); }

void AutomatableParameter::setAutomationValue (float value) noexcept
{
    // Worked out before the stores overwrite the old state. The first value after
    // clearAutomationValue counts as a change even if the number is the same, since the base value
    // applied in between.
    auto changed =
        !automationActive.load (std::memory_order_relaxed) || automationValue.load (std::memory_order_relaxed) != value;
    automationValue.store (value, std::memory_order_relaxed);
    automationActive.store (true, std::memory_order_relaxed);
    if (changed)
    {
        automationValueChanged (value);
        plugin.noteSoundMayChange();
    }
}

void AutomatableParameter::clearAutomationValue() noexcept
{
    // the parameter falls back to its own value: for the plug-in a change like any other
    if (automationActive.exchange (false, std::memory_order_relaxed))
        plugin.noteSoundMayChange();
}
} // namespace nq::te
