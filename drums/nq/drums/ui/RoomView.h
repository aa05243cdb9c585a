#pragma once

#include "nq/drums/engine/KitSettings.h"
#include "nq/drums/room/RoomShape.h"

#include "nq/plugins/ui/TextPainter.h"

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
    , public plugins::ui::TextPainter
    , private juce::Timer
{
public:
    RoomView (std::function<RoomShape()> roomSource, std::function<MicSetup()> micSource);

    void setCompact (bool shouldBeCompact);
    bool isCompact() const noexcept { return compact; }

    /** The text column's lines as drawn (title, size, absorption, heading, three bands, distances). */
    juce::StringArray textLines() const;
    /** The text column's lines and, unless compact, the headings of the plan and the section, each in
        its place. */
    std::vector<plugins::ui::DrawnText> getDrawnTexts() const override;
    /** What the last repaint was asked for: the values the drawing shows. */
    const juce::String& getDrawnKey() const noexcept { return drawnKey; }

    void paint (juce::Graphics&) override;
    /** Takes new values and repaints only when something drawn changed. */
    void timerCallback() override;

private:
    /** Where the parts go inside the bounds: the text column and the plan and section columns. */
    struct Frame
    {
        float x0 = 0, y0 = 0, height = 0, columnWidth = 0;
        float planX = 0, planWidth = 0, sectionX = 0, sectionWidth = 0, headingHeight = 0;
    };
    Frame frame() const;

    std::function<RoomShape()> roomSource;
    std::function<MicSetup()> micSource;
    RoomShape room;
    MicSetup mics;
    juce::String drawnKey;
    bool compact = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoomView)
};
} // namespace nq::drums
