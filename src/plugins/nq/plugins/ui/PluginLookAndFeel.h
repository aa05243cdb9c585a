#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::plugins::ui
{

/** The suite's dark look: the theme palette on every colour id, and our own knob, combo box, switch and label font. */
class PluginLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PluginLookAndFeel();

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool down, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float position, float startAngle,
                           float endAngle, juce::Slider&) override;

    /** Where the parts of a knob go inside its drawing area. */
    struct KnobGeometry
    {
        juce::Point<float> centre;
        float radius = 0, lineWidth = 0, arcRadius = 0, bodyRadius = 0, pointerLength = 0;
    };
    static KnobGeometry knobGeometry (int x, int y, int width, int height);

    /** The angle at which a knob's value arc starts: the start angle, or where 0 sits on a range across zero. */
    static float knobOriginAngle (double minimum, double maximum, float startAngle, float endAngle);

    /** The pill track of a switch inside the button's bounds. */
    static juce::Rectangle<float> switchTrack (juce::Rectangle<float> bounds);

    /** The square in which a combo box draws its arrow. */
    static juce::Rectangle<float> comboArrowZone (int width, int height);

    JUCE_DECLARE_NON_COPYABLE (PluginLookAndFeel)
};

} // namespace nq::plugins::ui
