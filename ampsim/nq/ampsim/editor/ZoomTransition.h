#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::ampsim
{
/** The opaque overlay that zooms between two snapshots of the editor's content when the level
    changes, around the place where the device sits on the rig, for 280 ms. */
class ZoomTransition
    : public juce::Component
    , private juce::Timer
{
public:
    static constexpr double durationMs = 280.0;

    ZoomTransition();

    /** Bounds and focus in the parent's coordinates. */
    void start (juce::Image before, juce::Image after, juce::Rectangle<int> bounds, juce::Rectangle<int> focus,
                bool zoomIn);
    void finish();
    bool isRunning() const { return isTimerRunning(); }
    double getProgress() const noexcept { return progress; }
    juce::Rectangle<float> getFocus() const noexcept { return focus; }
    /** Sets the progress as the timer would at that time; for drawing a given moment. */
    void setProgress (double newProgress);

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;
    void step (double elapsedMs);

    juce::Image fromImage, toImage;
    juce::Rectangle<float> focus;
    bool zoomIn = true;
    double startTime = 0.0;
    double progress = 1.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoomTransition)
};
} // namespace nq::ampsim
