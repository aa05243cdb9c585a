#pragma once

#include "nq/services/timeline/TimelineService.h"
#include "nq/services/timeline/TransportService.h"
#include "nq/ui/arrange/TimeMapping.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::ui
{
/** The strip above the lanes: bar and beat lines with bar numbers at the lanes' zoom and scroll,
    and the loop range. A click moves the play position, a drag sets the loop and switches it on;
    neither is an undo step. Message thread. */
class TimeRuler : public juce::Component
{
public:
    TimeRuler (services::TransportService&, services::TimelineService&);

    void setTimeMapping (TimeMapping);
    void setGridResolution (services::GridResolution);
    /** Takes effect at the next press; nothing on the ruler shows it. */
    void setSnapEnabled (bool);

    /** The time at an x: never before 0, snapped to the grid while snapping is on. */
    double secondsAt (int x) const;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Every how many bars a number is drawn: 1 while the numbers have room, else 2, 4, 8 ... */
    static int barNumberStep (const juce::Array<services::GridLine>& lines, double pixelsPerSecond,
                              const juce::Font& font);

private:
    /** A press that moves at most this far is a click. */
    static constexpr int clickTolerance = 3;

    services::TransportService& transport;
    services::TimelineService& timeline;
    TimeMapping mapping;
    services::GridResolution grid { services::GridResolution::Type::beat, services::NoteValue { 16, 0 } };
    bool snapEnabled = true;
    bool dragging = false;
    double pressSeconds = 0.0;
};
} // namespace nq::ui
