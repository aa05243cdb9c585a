#pragma once

#include "nq/plugins/ui3d/Scene.h"
#include "nq/wave/ui/PanelLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace nq::wave::ui3d
{
using plugins::ui3d::Mat4;

/** One layout control on the instrument: a machined knob for the rotary kinds, a printed
    value picture for choices, fields and the toggle. */
struct WaveControl
{
    juce::String parameterId;
    juce::String caption;
    ui::LayoutControl::Kind kind = ui::LayoutControl::Kind::knob;
    juce::Rectangle<int> bounds;
    int panel = -1;
    ui::LayoutPage page = ui::LayoutPage::always;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    /** Rotary kinds: the knob's placement at rest. */
    Mat4 base;
    float pickRadius = 0.0f;
    float knobHeight = 0.0f;
    std::vector<plugins::ui3d::Piece> pieces;
    int partNode = -1;
    int firstNode = 0;
    int nodeCount = 0;
    /** The node carrying the value picture; -1 for knobs. */
    int imageNode = -1;
    bool visible = true;
    bool enabled = true;
    float dragStartValue = 0.0f;
    bool gestureOpen = false;
    bool dragMoved = false;

    bool isRotary() const noexcept { return kind <= ui::LayoutControl::Kind::dial; }
};
} // namespace nq::wave::ui3d
