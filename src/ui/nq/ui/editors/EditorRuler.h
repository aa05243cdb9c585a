#pragma once

#include "nq/services/timeline/TimelineService.h"
#include "nq/services/timeline/TransportService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace nq::ui
{
/** The strip above an editor's content: bars and beats in the upper half, minutes and seconds in
    the lower, the play head, and a click or drag that moves the play position. The owner supplies
    the mapping between its x and project seconds and feeds the play position. Message thread. */
class EditorRuler
    : public juce::Component
    , public juce::SettableTooltipClient
{
public:
    EditorRuler (services::TransportService&, services::TimelineService&);

    /** Assigned once by the owner; the ruler draws nothing from its time axis until both are. */
    std::function<double (double x)> xToSeconds;
    std::function<double (double seconds)> secondsToX;

    /** Repaints only when the play head really changed (engaged state or value). */
    void setPlayheadSeconds (std::optional<double>);
    std::optional<double> getPlayheadSeconds() const noexcept { return playheadSeconds; }
    /** Moves the transport to the time at x, clamped to the ruler and never before 0. */
    void movePlayheadTo (int x);

    /** The spacing of the time labels: the first step at least 64 px wide, 600 s when none is. */
    static double labelStepSeconds (double secondsPerPixel);
    /** "m:ss", "m:ss.t" or "m:ss.hh", depending on how fine the step is. */
    static juce::String timeLabel (double seconds, double stepSeconds);
    /** A play head this close outside the ruler still shows the edge of its head. */
    static bool isPlayheadDrawn (float x, int width);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    void paintPlayhead (juce::Graphics&) const;

    services::TransportService& transport;
    services::TimelineService& timeline;
    std::optional<double> playheadSeconds;
};
} // namespace nq::ui
