#pragma once

#include "nq/te/model/AutomationCurve.h"
#include "nq/te/model/EditItemID.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace nq::te
{
class Plugin;

/** One parameter of a plug-in that automation can move.

    The parameter has a value the user sets (its base value) and a curve. While the edit
    reads automation and the curve has points, the audio thread sets the value from the
    curve every block and that is the current value; otherwise the base value is. While
    the parameter's automation is being written, the user's value wins over the curve. */
class AutomatableParameter
{
public:
    AutomatableParameter (Plugin& owner, const juce::String& paramID, const juce::String& name,
                          juce::NormalisableRange<float> range);
    virtual ~AutomatableParameter();

    Plugin& plugin;
    const juce::String paramID;

    /** The id of the plug-in that owns the parameter. */
    EditItemID getOwnerID() const;
    juce::String getParameterName() const { return name; }
    /** The plug-in's name, " >> " and the parameter's name. */
    juce::String getFullName() const;
    juce::NormalisableRange<float> getValueRange() const { return range; }
    float getDefaultValue() const { return defaultValue; }

    /** What the audio thread plays now. Any thread. */
    float getCurrentValue() const noexcept;
    float getCurrentNormalisedValue() const noexcept { return range.convertTo0to1 (getCurrentValue()); }

    /** The user's change (held to the range). Recorded when automation is being written. Message thread. */
    void setParameter (float value, juce::NotificationType);
    void setNormalisedParameter (float value, juce::NotificationType);
    /** The plug-in moved the value itself (in its own window): recorded as the user's move while
        automation is written, and not sent back to it. Message thread. */
    void pluginMovedValue (float value);

    /** The start and end of a touch of the control: automation in Touch and Latch mode is
        written from a touch on. Message thread. */
    void parameterChangeGestureBegin();
    void parameterChangeGestureEnd();
    bool isGestureActive() const noexcept { return gestureActive; }

    AutomationCurve& getCurve() noexcept { return curve; }
    const AutomationCurve& getCurve() const noexcept { return curve; }
    bool hasAutomationPoints() const { return curve.getNumPoints() > 0; }
    /** True while the audio thread plays the curve. */
    bool isAutomationActive() const noexcept { return automationActive.load (std::memory_order_relaxed); }

    /** The parameter's own display text of a value. */
    virtual juce::String valueToString (float value) const;

    //==============================================================================
    /** Audio thread: the curve's value for this block, or none (reading off, no curve, being written). */
    void setAutomationValue (float value) noexcept;
    void clearAutomationValue() noexcept;

    /** Set while a pass writes this parameter's automation, so the curve does not fight the user. */
    std::atomic<bool> beingWritten { false };

protected:
    /** The value as the owner keeps it when no curve plays (a node property, a hosted parameter). */
    virtual float getBaseValue() const noexcept = 0;
    /** Message thread: stores the user's value where the owner keeps it. */
    virtual void setBaseValue (float value) = 0;
    /** Audio thread: the curve moved the value (a hosted plug-in is told here). */
    virtual void automationValueChanged (float) noexcept {}

    float defaultValue = 0.0f;

private:
    juce::String name;
    juce::NormalisableRange<float> range;
    AutomationCurve curve;
    std::atomic<float> automationValue { 0.0f };
    std::atomic<bool> automationActive { false };
    bool gestureActive = false;

    friend class AutomationRecordManager;
    JUCE_DECLARE_NON_COPYABLE (AutomatableParameter)
};
} // namespace nq::te
