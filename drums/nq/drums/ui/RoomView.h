#pragma once

#include "nq/drums/engine/KitSettings.h"
#include "nq/drums/room/RoomShape.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nq::drums
{
/** The distance from the kit at which direct sound and reverberation are equally loud, metres. */
double criticalDistance (double volume, double reverbTime) noexcept;

/** The room on the Room page: its figures in a text column and, unless compact, a floor plan and a
    side section with the pieces and microphones to scale. Displays only; polls at 5 Hz. */
class RoomView
    : public juce::Component
    , private juce::Timer
{
public:
    RoomView (std::function<RoomShape()> roomSource, std::function<MicSetup()> micSource);

    void setCompact (bool shouldBeCompact);
    bool isCompact() const noexcept { return compact; }

    /** The text column's lines as drawn (title, size, absorption, heading, three bands, distances). */
    juce::StringArray textLines() const;
    /** What the last repaint was asked for: the values the drawing shows. */
    const juce::String& getDrawnKey() const noexcept { return drawnKey; }

    void paint (juce::Graphics&) override;
    /** Takes new values and repaints only when something drawn changed. */
    void timerCallback() override;

private:
    std::function<RoomShape()> roomSource;
    std::function<MicSetup()> micSource;
    RoomShape room;
    MicSetup mics;
    juce::String drawnKey;
    bool compact = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoomView)
};
} // namespace nq::drums
