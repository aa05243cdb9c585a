#pragma once

#include "nq/services/midi/MidiClipService.h"
#include "nq/ui/editors/BeatMapping.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace nq::ui
{
/** The strip under the note grid with one bar per note, as tall as its velocity. Clicking or
    dragging a bar sets the velocity (of every selected note by the same amount when the bar is
    one of several selected); the result is one "Change velocity" step. Message thread. */
class VelocityLane
    : public juce::Component
    , public juce::SettableTooltipClient
{
public:
    /** The lane keeps this much room above the highest bar. */
    static constexpr int topMargin = 6;

    explicit VelocityLane (services::MidiClipService&);

    std::function<void (const juce::String&)> onError;

    /** Ends any running gesture without writing. */
    void setClip (std::optional<services::MidiClipInfo>);
    void setSelectedNotes (const std::vector<int>&);
    void setPixelsPerBeat (double);
    void setScrollX (int);

    /** Beats along the lane, scrolled with the note grid above it. */
    BeatMapping getBeatMapping() const noexcept { return { pixelsPerBeat, -scrollX }; }
    int xForBeat (double beats) const;
    int yForVelocity (int velocity) const { return yForVelocity (velocity, getHeight()); }
    int velocityForY (int y) const { return velocityForY (y, getHeight()); }
    static int yForVelocity (int velocity, int height);
    /** 1..127; a lane no taller than its margin has no scale and gives 1. */
    static int velocityForY (int y, int height);
    /** What a note shows and would commit while a gesture runs. */
    int shownVelocity (const services::EditableNote&) const;
    /** The last note whose bar column holds the x (height does not count). */
    std::optional<services::EditableNote> findNoteAt (juce::Point<int>) const;
    bool isDragging() const noexcept { return dragging; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    services::MidiClipService& service;
    std::optional<services::MidiClipInfo> clip;
    double pixelsPerBeat = 64.0;
    int scrollX = 0;
    int dragNoteIndex = -1;
    int dragStartVelocity = 0;
    int dragVelocity = 0;
    bool dragSelection = false;
    bool dragging = false;
    std::set<int> selectedNotes;
};
} // namespace nq::ui
