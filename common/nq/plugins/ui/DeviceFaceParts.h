#pragma once

#include "nq/plugins/ui/DeviceFaceView.h"

#include <functional>

namespace nq::plugins::ui
{
/** A rotary knob: a scale, the cap's shadow and the cap turned to the value. */
class DeviceFaceView::Knob
    : public Part
    , public juce::Slider
{
public:
    Knob (FaceControl c, juce::RangedAudioParameter& parameter, const AssetLibrary& library, juce::Colour labelColour);
    juce::Component& component() override { return *this; }
    bool isBound() const override { return true; }
    void paint (juce::Graphics& g) override;

private:
    const AssetLibrary& library;
    juce::Colour labelColour;
    juce::SliderParameterAttachment attachment;
};

/** A two-position switch or a multi-position selector; each click steps one position and wraps. */
class DeviceFaceView::Toggle
    : public Part
    , public juce::Component
    , public juce::SettableTooltipClient
{
public:
    Toggle (FaceControl c, juce::RangedAudioParameter& parameter, const AssetLibrary& library,
            std::function<void()> onChange);
    juce::Component& component() override { return *this; }
    bool isBound() const override { return true; }
    juce::String valueText() const override;
    /** The artwork state for the parameter's value: "up", "mid" or "down". */
    juce::String stateName() const;
    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    int currentPosition() const;

    juce::RangedAudioParameter& parameter;
    const AssetLibrary& library;
    juce::ParameterAttachment attachment;
};

/** The bypass footswitch: shows its press, toggles when released over it. */
class DeviceFaceView::Footswitch
    : public Part
    , public juce::Component
    , public juce::SettableTooltipClient
{
public:
    Footswitch (FaceControl c, juce::RangedAudioParameter& parameter, const AssetLibrary& library);
    juce::Component& component() override { return *this; }
    bool isBound() const override { return true; }
    bool isPressed() const { return pressed; }
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    juce::RangedAudioParameter& parameter;
    const AssetLibrary& library;
    juce::ParameterAttachment attachment;
    bool pressed = false;
};

/** An LED or lamp; without a parameter it stays lit. Clicks pass through it. */
class DeviceFaceView::Indicator
    : public Part
    , public juce::Component
{
public:
    Indicator (FaceControl c, juce::RangedAudioParameter* parameter, const AssetLibrary& library);
    juce::Component& component() override { return *this; }
    bool isBound() const override { return attachment != nullptr; }
    bool isLit() const { return lit; }
    void paint (juce::Graphics& g) override;

private:
    const AssetLibrary& library;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool lit = true;
};

/** An expression pedal's treadle: a vertical slider drawn as one bar. */
class DeviceFaceView::Treadle
    : public Part
    , public juce::Slider
{
public:
    Treadle (FaceControl c, juce::RangedAudioParameter& parameter, juce::Colour labelColour);
    juce::Component& component() override { return *this; }
    bool isBound() const override { return true; }
    void paint (juce::Graphics& g) override;

private:
    juce::Colour labelColour;
    juce::SliderParameterAttachment attachment;
};
} // namespace nq::plugins::ui
