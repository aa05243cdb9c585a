/*
 * Paints the view's temporary marks over its rows, reading them from the view and changing
 * nothing. Later blocks cover earlier ones, from the play cursor up to the drop preview.
 * Everything is in view coordinates: times come from the mapping plus the header width, and row
 * positions are converted from the scrolling container, then cut to the visible area where a fill
 * could spill over.
 */
#include "nq/ui/arrange/ArrangeOverlays.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/ui/arrange/ArrangeView.h"
#include "nq/ui/lanes/TrackLane.h"

#include <algorithm>

namespace nq::ui
{
namespace theme = plugins::ui::theme;

void ArrangeOverlays::paint (juce::Graphics& g, const ArrangeView& view, const juce::Component& rowsContainer,
                             juce::Rectangle<int> viewportBounds, double playSeconds)
{
    constexpr int headerWidth = ArrangeView::headerWidth;
    const auto& trackRows = view.getTrackRows();
    const auto& rangeSelection = view.getRangeSelection();
    const auto& marquee = view.getMarquee();
    const auto& reorderIndicator = view.getReorderIndicator();
    const int width = view.getWidth();
    const auto mapping = view.getTimeMapping();
    // Counts from the left edge of the lanes, so each use that needs a view x adds headerWidth.
    const auto viewAt = [&mapping] (double seconds) { return mapping.secondsToX (seconds); };

    const int cursorX = headerWidth + viewAt (playSeconds);

    // Scrolled out to the left, the cursor would otherwise run across the track headers.
    if (cursorX >= headerWidth && cursorX < width)
    {
        g.setColour (theme::accent);
        g.drawVerticalLine (cursorX, 0.0f, (float)(view.getHeight() - ArrangeView::scrollBarHeight));
    }

    if (rangeSelection.has_value())
    {
        const int s = viewAt (rangeSelection->startSeconds);
        const int e = viewAt (rangeSelection->endSeconds);

        for (const auto& row : trackRows)
        {
            if (!rangeSelection->tracks.contains (row.track))
                continue;

            // Cut to the viewport, so a lane scrolled halfway out does not paint over the ruler or
            // the scroll bar.
            const auto lane =
                view.getLocalArea (&rowsContainer, row.lane->getBounds()).getIntersection (viewportBounds);
            const int left = std::max (headerWidth + s, lane.getX());
            // An empty range still shows one pixel: with s and e both 100, the right edge is one
            // past the left.
            const int right = std::min (headerWidth + s + std::max (e - s, 1), lane.getRight());

            // The width turns negative when the range lies wholly to one side of the lane.
            if (right - left < 0 || lane.isEmpty())
                continue;

            const juce::Rectangle<int> area (left, lane.getY(), right - left, lane.getHeight());
            g.setColour (theme::accent.withAlpha (0.22f));
            g.fillRect (area);
            g.setColour (theme::accent);
            g.drawRect (area, 1);
        }
    }

    // In range mode the band stays hidden; the range selection above shows that choice instead.
    if (marquee.has_value() && !marquee->rangeMode)
    {
        // Built from two corners, which the rectangle puts in order, so dragging up or to the left
        // works too.
        const auto band = juce::Rectangle<int> (marquee->start, marquee->current);
        g.setColour (theme::accent.withAlpha (0.12f));
        g.fillRect (band);
        g.setColour (theme::accent);
        g.drawRect (band, 1);
    }

    if (reorderIndicator.has_value())
    {
        g.setColour (theme::accent);

        // A header dropped into a folder outlines the folder. Between rows it is a line three
        // pixels thick, centred on lineY: for 100 it covers 99 to 101.
        if (reorderIndicator->intoFolder != nullptr)
            g.drawRect (reorderIndicator->folderArea, 2);
        else
            g.fillRect (0, reorderIndicator->lineY - 1, width, 3);
    }

    if (const auto& dropPreview = view.getDropPreview(); dropPreview.has_value())
    {
        juce::Rectangle<int> area;

        // The upper check matters when rows have disappeared since the preview was set; it then
        // falls through to the strip for new tracks.
        if (dropPreview->rowIndex >= 0 && dropPreview->rowIndex < (int)trackRows.size())
            area = view.getLocalArea (&rowsContainer, trackRows[(size_t)dropPreview->rowIndex].lane->getBounds());
        else
        {
            // The strip sits at the bottom of the visible rows and is never taller than they are.
            const int height = std::min (viewportBounds.getHeight(), ArrangeView::defaultTrackHeight);
            area = { viewportBounds.getX() + headerWidth, viewportBounds.getBottom() - height,
                     std::max (viewportBounds.getWidth() - headerWidth, 0), height };
        }

        g.setColour (theme::meterLow.withAlpha (0.18f));
        g.fillRect (area.getIntersection (viewportBounds));

        const int lineX = headerWidth + viewAt (dropPreview->seconds);
        g.setColour (theme::meterLow);
        g.drawVerticalLine (lineX, (float)viewportBounds.getY(), (float)viewportBounds.getBottom());

        // An empty label is normal, for instance from a media-browser drag, and gets its text here
        // from the row index.
        const auto label = dropPreview->label.isNotEmpty()
                               ? dropPreview->label
                               : (dropPreview->rowIndex < 0 ? TRANS ("New audio track") : TRANS ("Insert here"));
        g.setFont (juce::Font (12.0f, juce::Font::bold));
        g.drawText (label, lineX + 4, area.getY() + 4, 140, 16, juce::Justification::centredLeft, true);
    }
}
} // namespace nq::ui
