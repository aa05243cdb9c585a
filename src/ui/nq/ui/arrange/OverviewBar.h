#pragma once

#include "nq/ui/arrange/TimeMapping.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace nq::ui
{
/** The whole project in one strip above the ruler: a thin line of clip bars per track and a frame
    around the part the lanes show. Dragging the frame scrolls, dragging its edges zooms, a click
    beside it jumps there. Message thread. */
class OverviewBar
    : public juce::Component
    , public juce::SettableTooltipClient
{
public:
    struct Clip
    {
        double start = 0.0;
        double length = 0.0;
    };

    /** One track's clips, in seconds, drawn in its colour. */
    struct Row
    {
        juce::Colour colour;
        std::vector<Clip> clips;
    };

    /** Which part of the frame a position grips. */
    enum class Grip : int
    {
        none = 0,
        body = 1,
        leftEdge = 2,
        rightEdge = 3
    };

    OverviewBar();

    /** Called with the new frame on every change made with the mouse (never by setVisibleRange). */
    std::function<void (double start, double end)> onVisibleRangeChanged;

    /** The tracks in row order and the project time the full width stands for (at least 1 s). */
    void setContent (std::vector<Row> newRows, double newTotalSeconds);
    /** Moves the frame; it is at least a thousandth of a second wide. Reports nothing. */
    void setVisibleRange (double start, double end);

    double getVisibleStart() const noexcept { return visibleStart; }
    double getVisibleEnd() const noexcept { return visibleEnd; }
    double getTotalSeconds() const noexcept { return totalSeconds; }

    double xToSeconds (double x) const noexcept;
    double secondsToX (double seconds) const noexcept;
    /** The edges reach 5 px to each side; the left edge wins on a narrow frame. */
    Grip gripAt (double x) const noexcept;

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void reportVisibleRange();
    /** The whole project across the bar's width. */
    TimeMapping wholeProjectMapping() const noexcept;

    std::vector<Row> rows;
    double totalSeconds = 1.0;
    double visibleStart = 0.0;
    double visibleEnd = 1.0;

    bool dragging = false;
    Grip dragGrip = Grip::none;
    double pressSeconds = 0.0;
    double pressStart = 0.0;
    double pressEnd = 0.0;
};
} // namespace nq::ui
