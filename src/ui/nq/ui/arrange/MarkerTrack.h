#pragma once

#include "nq/services/timeline/MarkerService.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/services/timeline/TransportService.h"
#include "nq/ui/look/IconButton.h"
#include "nq/ui/lanes/LaneSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace nq::ui
{
/** The 20 px strip above the track rows with the project's markers as flags with their names: a
    click jumps to a marker, a drag moves it, a double-click renames it or adds one, its menu loops
    its section, renames or deletes it. The left 220 px hold the label and the add button, the rest
    follows the lanes' zoom and scroll. Message thread. */
class MarkerTrack
    : public juce::Component
    , public juce::SettableTooltipClient
    , private services::MarkerService::Listener
{
public:
    MarkerTrack (services::MarkerService&, services::TransportService&, services::TimelineService&);
    ~MarkerTrack() override;

    /** Told the message of every refused marker change; without it they are dropped. */
    std::function<void (const juce::String& message)> onError;

    void setSettings (const LaneSettings&);

    /** A new marker named by the service ("Marker {number}"); one undo step. */
    void addMarkerAt (double seconds);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    static constexpr int headerWidth = 220;
    /** A press that moves at most this far is a click. */
    static constexpr int clickTolerance = 3;

    struct Drag
    {
        juce::String markerId;
        double dragSeconds = 0.0;
        bool moved = false;
    };

    void markersChanged() override;

    int xForSeconds (double seconds) const;
    double secondsForX (int x, bool snap) const;
    int findMarkerAt (int x) const;
    void showMarkerMenu (const services::MarkerInfo&);
    void askForName (const services::MarkerInfo&);
    void report (const core::Error&);

    services::MarkerService& markerService;
    services::TransportService& transport;
    services::TimelineService& timeline;
    LaneSettings settings;
    juce::Array<services::MarkerInfo> markers;
    std::optional<Drag> drag;
    IconButton addButton;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MarkerTrack)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkerTrack)
};
} // namespace nq::ui
