#pragma once

#include "nq/wave/engine/Modulation.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace nq::wave::ui
{
/** The page of the modulation panel a control or display shows on; always = every page. */
enum class LayoutPage : int
{
    always = -1,
    envelope1 = 0,
    envelope2 = 1,
    lfo1 = 2,
    lfo2 = 3,
    matrix = 4
};

struct LayoutPanel
{
    juce::String id;
    juce::String title;
    juce::Rectangle<int> bounds;
    bool accent = false;
};

struct LayoutControl
{
    enum class Kind : int
    {
        knob = 0,
        largeKnob = 1,
        dial = 2,
        choice = 3,
        field = 4,
        toggle = 5
    };

    juce::String id;
    juce::String caption;
    Kind kind = Kind::knob;
    juce::Rectangle<int> bounds;
    int panel = -1;
    LayoutPage page = LayoutPage::always;

    /** The dial's centre for knobs (between the 14-pixel strips above and below), else the rectangle's. */
    juce::Point<float> centre() const;
    /** The dial's diameter for knobs (40 for a 58 x 86 knob), else the smaller side. */
    float diameter() const;
};

struct LayoutLabel
{
    juce::Rectangle<int> bounds;
    juce::String text;
};

struct LayoutDisplay
{
    enum class Kind : int
    {
        wavetable = 0,
        filter = 1,
        envelope = 2,
        lfo = 3,
        powerMeter = 4,
        dizoMeter = 5,
        outputMeter = 6,
        matrix = 7
    };

    Kind kind = Kind::wavetable;
    int index = 0;
    juce::Rectangle<int> bounds;
    int panel = -1;
    LayoutPage page = LayoutPage::always;
};

struct LayoutSource
{
    engine::ModSource source = engine::ModSource::None;
    juce::String caption;
    juce::Rectangle<int> bounds;
    int panel = -1;
    bool selectsPage = false;
};

/** The synthesizer's front panel as plain geometry in play-view pixels, shared by the 2D and 3D views. */
struct PanelLayout
{
    int width = 0;
    int height = 0;
    std::vector<LayoutPanel> panels;
    std::vector<LayoutControl> controls;
    std::vector<LayoutLabel> labels;
    std::vector<LayoutDisplay> displays;
    std::vector<LayoutSource> sources;
    juce::Rectangle<int> matrixButton;
    juce::Rectangle<int> hintArea;

    const LayoutControl* find (const juce::String& id) const;
    const LayoutDisplay* find (LayoutDisplay::Kind kind, int index) const;
    const LayoutSource* find (engine::ModSource source) const;
    int panelIndex (const juce::String& id) const;
    juce::String titleOf (const juce::String& id) const;
};

constexpr int referenceWidth = 1270;
constexpr int referenceHeight = 516;

/** The front panel for a play view of that size, its texts in the current language. Nothing is
    scaled: the right-hand sections stay anchored to the right edge and the lower ones grow down. */
PanelLayout frontPanelLayout (int width, int height);
} // namespace nq::wave::ui
