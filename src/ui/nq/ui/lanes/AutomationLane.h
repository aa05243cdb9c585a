#pragma once

#include "nq/core/Error.h"
#include "nq/services/mixing/AutomationService.h"
#include "nq/ui/lanes/LaneSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace nq::services
{
class TimelineService;
}

namespace nq::ui
{
/** One automation row's lane: the curve of the lane's parameter over time, edited with the
    mouse (click adds a point and drags it, a press on a point drags it, double- or right-click
    removes it). Listens to the automation service and reads the curve again on every change.
    Message thread. */
class AutomationLane
    : public juce::Component
    , public juce::SettableTooltipClient
    , public services::AutomationService::Listener
{
public:
    /** Called first on every press (the arrangement selects the track); may be empty. */
    std::function<void()> onPressed;

    AutomationLane (services::AutomationService&, services::TimelineService&, te::AudioTrack&, int laneIndex,
                    juce::Colour colour);
    ~AutomationLane() override;

    void refresh();
    void setSettings (const LaneSettings&);

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void automationChanged() override;

private:
    /** Above and below the curve's range, so points at the extremes stay whole. */
    static constexpr int margin = 6;
    /** How far from a point a press still takes it. */
    static constexpr float pickRadius = 9.0f;

    float yForValue (float value) const;
    float valueForY (float y) const;
    double secondsForX (float x) const;
    juce::Point<float> positionOf (const services::AutomationPoint&) const;
    int findPointAt (juce::Point<float>) const;
    void removePointAt (int index);
    void reportError (const core::Error&);

    services::AutomationService& automation;
    services::TimelineService& timeline;
    te::AudioTrack& track;
    int laneIndex;
    LaneSettings settings;
    juce::Colour colour;
    std::optional<services::AutomationParameterInfo> parameter;
    juce::Array<services::AutomationPoint> points;
    int dragIndex = -1;
    int hoverIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomationLane)
};
} // namespace nq::ui
