/*
 * Forwards to an ArrangeView held by reference, so tests can read its internal rows, selections
 * and layout and trigger operations on it. The probe keeps no state of its own, which lets the
 * fixture's probe() build a fresh one for each call. The view has to outlive it.
 */
#pragma once

#include "nq/ui/arrange/ArrangeView.h"

namespace nq::ui
{
/** The tests' view into an arrangement: its rows, selections, hover indications and layout,
    and the operations its rows call, none of which its owner uses. */
class ArrangeViewProbe
{
public:
    explicit ArrangeViewProbe (ArrangeView& v) : view (v) {}

    using TrackRow = ArrangeView::TrackRow;
    using DropPreview = ArrangeView::DropPreview;

    // Added to a timeline x to reach view coordinates: were the header 200 pixels wide, lane x 50
    // would lie at view x 250.
    static constexpr int headerWidth = ArrangeView::headerWidth;
    static constexpr int folderRowHeight = ArrangeView::folderRowHeight;
    static constexpr int automationRowHeight = ArrangeView::automationRowHeight;
    static constexpr int defaultTrackHeight = ArrangeView::defaultTrackHeight;
    static constexpr int scrollBarHeight = ArrangeView::scrollBarHeight;

    const LaneSettings& getSettings() const noexcept { return view.settings; }
    PlaybackPreparationStrip& getPreparationStrip() noexcept { return view.preparation; }
    // The reference leads into the view's own vector, so it stays usable after a temporary probe
    // is gone, as in the fixture's row(). Don't keep it across a rebuild of the rows.
    const std::vector<ArrangeView::TrackRow>& getTrackRows() const noexcept { return view.trackRows; }
    const std::vector<ArrangeView::FolderRow>& getFolderRows() const noexcept { return view.folderRows; }
    const std::vector<ArrangeView::RowSlot>& getRowOrder() const noexcept { return view.rowOrder; }
    const std::optional<ArrangeView::Marquee>& getMarquee() const noexcept { return view.marquee; }
    const std::optional<ArrangeView::ReorderTarget>& getReorderIndicator() const noexcept
    {
        return view.reorderIndicator;
    }
    const std::optional<DropPreview>& getDropPreview() const noexcept { return view.getDropPreview(); }
    // Returned by value, so a list taken earlier does not follow later selection changes.
    juce::StringArray getSelectedClipIds() const { return view.getSelectedClipIds(); }
    double secondsAtLocalX (int x, bool snap) const { return view.secondsAtLocalX (x, snap); }
    // The fixture's setMapping divides this by pixels per second to get the visible span: 1000
    // pixels at 100 per second show 10 s.
    int getLaneWidth() const noexcept { return view.getLaneWidth(); }
    double getTimelineLengthSeconds() const { return view.getTimelineLengthSeconds(); }
    ArrangeView::ReorderTarget reorderTargetAt (int screenY) const { return view.reorderTargetAt (screenY); }

    void selectClip (const juce::String& clipId, juce::ModifierKeys mods) { view.selectClip (clipId, mods); }
    void setAutomationShown (te::AudioTrack& track, bool shown) { view.setAutomationShown (track, shown); }
    void showRangeMenu (juce::Point<int> screenPoint) { view.showRangeMenu (screenPoint); }

private:
    ArrangeView& view;
};
} // namespace nq::ui
