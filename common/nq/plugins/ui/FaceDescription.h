#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace nq::plugins::ui
{
/** One control on a device face; positions are in face coordinates (the face asset's logical pixels). */
struct FaceControl
{
    enum class Kind : int32_t
    {
        knob = 0,
        toggle = 1, // two-position switch
        selector = 2, // multi-position switch with a value caption
        footswitch = 3, // bound to the device's bypass
        led = 4,
        lamp = 5,
        treadle = 6
    };

    Kind kind = Kind::knob;
    juce::String parameterId; // may be empty for LEDs and lamps
    float x = 0.0f; // centre
    float y = 0.0f;
    float size = 0.0f; // knob diameter; switch width; side of footswitches, LEDs and lamps
    juce::String assetId; // "led/red", "footswitch/chrome", "switch/toggle-chrome" ...
    juce::String label; // empty: the parameter's name
    bool showLabel = true; // knobs, toggles and selectors only
    bool inverted = false; // an indicator lit while its parameter is below one half
    juce::Rectangle<float> bounds; // treadles only
    juce::StringArray choices; // selector positions; empty: the parameter's own steps
};

/** What a device face shows: its artwork, title and controls. */
struct FaceDescription
{
    juce::String assetId; // an "amp-face" or "pedal-face" asset
    juce::String title;
    bool alwaysShowTitle = false; // even over a bitmap face
    juce::Rectangle<float> titleArea; // empty: (12, 36, face width - 24, 40)
    juce::Colour labelColour { 0xffe8e8ea }; // title, captions, knob scales, treadle bars
    juce::Colour tint { 0x00000000 }; // laid over the face unless fully transparent
    std::vector<FaceControl> controls; // drawing and layout order
};
} // namespace nq::plugins::ui
