#pragma once

#include "nq/dsp/warp/WarpMap.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace nq::services
{
class AudioEditService;
class TimelineService;
} // namespace nq::services

namespace nq::ui
{
class SampleEditor;

/** The sample editor's Warp mode: the clip's warp markers and the attacks found in it, their
    drawing over the waveform, the mouse gestures that set, move and remove markers, and the
    controls of the mode's second row. Every change is written to the clip at once, and the
    editor's refresh reads it back. It works on the clip the editor shows, through the editor's
    coordinates. Message thread. */
class SampleWarpMode
{
public:
    SampleWarpMode (SampleEditor& editor, services::AudioEditService&, services::TimelineService&);

    struct WarpLimits
    {
        double lo = 0.0;
        double hi = 0.0;
    };
    /** The warped times a marker may take so that both sections beside it keep a stretch between
        1/3.996 and 3.996; lo > hi when there is none. */
    static WarpLimits warpDragLimits (dsp::warp::WarpMarker previous, double sourceSeconds, dsp::warp::WarpMarker next);
    /** The grid's offset in warped seconds, so that its lines fall on the project's beats. */
    static double quantizeGridOffset (double clipOffset, double speedRatio, double clipStart, double spacing);
    /** The grid box's note length in beats for the item index (clamped). */
    static double gridBeats (int itemIndex);

    /** Makes the controls children of the editor. */
    void buildControls();
    /** Shows the controls in Warp mode only; they work on clips that play forwards. */
    void updateControls (bool shown, bool forwards);
    void layoutControls (juce::Rectangle<int> row);

    /** Reads the edited clip's markers (left alone while one is dragged). */
    void load();
    /** Forgets the attacks of the previous clip. */
    void clearOnsets() { onsets.clear(); }

    /** The inner markers with the clip's end point appended: the list written to the clip. */
    std::vector<dsp::warp::WarpMarker> markersWithEnd() const;
    const std::vector<dsp::warp::WarpMarker>& getMarkers() const noexcept { return markers; }
    const std::vector<double>& getOnsets() const noexcept { return onsets; }
    const dsp::warp::WarpMap& getWarpMap() const noexcept { return warpMap; }

    /** The x of a marker's warped time; -1 for an index outside the list. */
    int markerX (int index) const;
    /** The nearest marker less than 6 px from x, or -1. */
    int markerAt (int x) const;

    void paint (juce::Graphics&, juce::Rectangle<int> area) const;
    void appendInfoText (juce::String& text) const;

    void mouseDown (const juce::MouseEvent&);
    void mouseDrag (const juce::MouseEvent&);
    void mouseUp();
    void doubleClick (const juce::MouseEvent&);

    juce::TextButton& getFindAttacksButton() noexcept { return findAttacksButton; }
    juce::TextButton& getQuantizeButton() noexcept { return quantizeButton; }
    juce::TextButton& getRemoveWarpButton() noexcept { return removeWarpButton; }
    juce::ComboBox& getGridBox() noexcept { return gridBox; }
    juce::Slider& getSensitivitySlider() noexcept { return sensitivitySlider; }

private:
    void rebuildWarpMap();
    void commit();
    void findOnsets();
    void quantizeToGrid();
    void removeWarp();

    SampleEditor& editor;
    services::AudioEditService& audioEdit;
    services::TimelineService& timeline;

    std::vector<dsp::warp::WarpMarker> markers;
    dsp::warp::WarpMarker endMarker;
    dsp::warp::WarpMap warpMap { 0.0 };
    std::vector<double> onsets;
    int draggedMarker = -1;
    bool markerMoved = false;

    juce::TextButton findAttacksButton, quantizeButton, removeWarpButton;
    juce::ComboBox gridBox;
    juce::Slider sensitivitySlider;
    juce::Label sensitivityLabel;
    juce::Slider strengthSlider;
    juce::Label strengthLabel;
    juce::Label gridLabel;

    JUCE_DECLARE_NON_COPYABLE (SampleWarpMode)
};
} // namespace nq::ui
