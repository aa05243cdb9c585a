#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::ui
{
class ArrangeView;

/** What the arrangement paints above its rows, from the view's state: the play cursor, the
    range selection on the lanes of its tracks, the rubber band, where a dragged header would
    land, and where a drag would drop with its label. */
struct ArrangeOverlays
{
    /** `rows` is the view's parent of the rows and `rowsArea` the part of the view they scroll
        in; `playSeconds` is the play position. */
    static void paint (juce::Graphics&, const ArrangeView&, const juce::Component& rows, juce::Rectangle<int> rowsArea,
                       double playSeconds);
};
} // namespace nq::ui
