#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nq::plugins::ui
{

/** The small animated picture of a panel section that shows what one or two parameters do
    and lets the user drag them: sideways moves `x`, up and down moves `y`, a double-click
    resets both. What it draws and grabs comes from its Config; it knows no effect.
    Message thread only; repaints at 30 Hz for its whole life.
*/
class ParamScene
    : public juce::Component
    , private juce::Timer
{
public:
    /** The parameters a press grabs; null leaves that direction without effect. Not owned. */
    struct Axes
    {
        juce::RangedAudioParameter* x = nullptr;
        juce::RangedAudioParameter* y = nullptr;
    };

    /** Every field may be empty. */
    struct Config
    {
        /** Draws the picture: graphics, plot area, seconds since the scene was built. */
        std::function<void (juce::Graphics&, juce::Rectangle<float>, double)> draw;
        /** Which parameters a press at these plot proportions (0..1, y from the top) grabs. */
        std::function<Axes (juce::Point<float>)> axesAt;
        /** Called on every timer tick before the repaint. */
        std::function<void()> tick;
        /** Shown in the lower right corner; already translated. */
        juce::String hint;
    };

    explicit ParamScene (Config config);
    ~ParamScene() override;

    /** The local bounds less 8 px left and right and 6 px top and bottom. */
    juce::Rectangle<float> plotArea() const;

    /** A point's position in proportions of the plot area, each clamped to 0..1. */
    juce::Point<float> proportionAt (juce::Point<float> position) const;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;

private:
    Config config;
    Axes active;
    float startX = 0.0f, startY = 0.0f;
    double createdMs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamScene)
};

} // namespace nq::plugins::ui
