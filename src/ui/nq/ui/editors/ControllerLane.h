#pragma once

#include "nq/core/Error.h"
#include "nq/services/midi/MidiClipTypes.h"
#include "nq/services/midi/MidiControllerService.h"
#include "nq/ui/editors/BeatMapping.h"
#include "nq/ui/look/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace nq::ui
{
/** One strip under the note grid showing the events of one controller type as a step curve.
    A click sets a point, a drag draws points on the grid, dragging a point moves it and a right
    click deletes it; each is one undo step of the controller service. Message thread. */
class ControllerLane
    : public juce::Component
    , public juce::SettableTooltipClient
{
public:
    /** The header column with the remove button and the value read-out. */
    static constexpr int headerWidth = 56;
    static constexpr int topMargin = 6;

    explicit ControllerLane (services::MidiControllerService&);

    std::function<void()> onRemove;
    std::function<void (const juce::String&)> onError;

    void rebuildTypeChoices();
    void setControllerType (int);
    int getControllerType() const noexcept { return controllerType; }
    /** Drops a running gesture without writing. */
    void setClip (std::optional<services::MidiClipInfo>);
    void setPixelsPerBeat (double);
    void setScrollX (int);
    void setGridBeats (double beats) { gridBeats = beats; }
    double getGridBeats() const noexcept { return gridBeats; }

    juce::Rectangle<int> plotArea() const;
    /** Beats along the plot, right of the header and scrolled with the note grid. */
    BeatMapping getBeatMapping() const noexcept { return { pixelsPerBeat, headerWidth - scrollX }; }
    int xForBeat (double beats) const;
    double beatForX (int x) const;
    int valueForY (int y) const { return valueForY (y, getHeight(), controllerType); }
    int yForValue (int value) const { return yForValue (value, getHeight(), controllerType); }
    /** 0..the type's maximum; a lane no taller than its margin has no scale and gives 0. */
    static int valueForY (int y, int height, int type);
    static int yForValue (int value, int height, int type);
    std::optional<services::ControllerEventInfo> findEventAt (juce::Point<int>) const;
    void reportError (const core::Error&);

    bool isGestureRunning() const noexcept { return points.has_value(); }
    juce::ComboBox& getTypeBox() noexcept { return typeBox; }
    IconButton& getRemoveButton() noexcept { return removeButton; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void resized() override;

private:
    services::MidiControllerService& service;
    std::optional<services::MidiClipInfo> clip;
    int controllerType = 64;
    double pixelsPerBeat = 64.0;
    double gridBeats = 0.25;
    int scrollX = 0;
    bool drawing = false;
    int eventIndex = -1;
    double beat = 0.0;
    int value = 0;
    double rangeStart = 0.0, rangeEnd = 0.0;
    std::optional<std::vector<std::pair<double, int>>> points;
    juce::ComboBox typeBox;
    IconButton removeButton;
};
} // namespace nq::ui
