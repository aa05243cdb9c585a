#pragma once

#include "nq/wave/WaveProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace nq::wave::ui
{
/** The colour every view gives a modulation source (chips, rings, handles, graphs, the list). */
juce::Colour sourceColour (engine::ModSource source);

/** LFOs, key and random sweep both ways from the knob's value; the other sources one way. */
bool isBipolar (engine::ModSource source);

/** The drag description of a source: "ondrel-source:" and its number. */
juce::String sourceDescription (engine::ModSource source);

/** The source a drag description names; None for anything that is not one. */
engine::ModSource sourceFromDrag (const juce::var& description);

/** A rotary knob that takes modulation sources dropped on it: one chip per slot below the dial,
    rings showing each slot's range and a dot for the live value while notes sound. */
class ModKnob
    : public juce::Component
    , public juce::DragAndDropTarget
{
public:
    enum class Size
    {
        normal = 0,
        large = 1
    };

    ModKnob (WaveProcessor& processor, const juce::String& parameterId, const juce::String& title, Size size);
    ~ModKnob() override;

    const juce::String& getParameterId() const noexcept { return parameterId; }
    engine::ModTarget getTarget() const noexcept { return target; }
    juce::Slider& getSlider() noexcept { return slider; }
    const juce::String& getTitle() const noexcept { return title; }

    std::vector<int> getSlots() const;
    float baseValue() const;
    float normalised (float plainValue) const;

    struct Range
    {
        float base, high, low;
    };
    Range getRange (int slot) const;

    void setAmount (int slot, float amount);
    void setTitle (const juce::String& text);

    juce::Rectangle<int> getChipBounds (int slot) const;
    int chipAt (juce::Point<int> point) const;
    juce::String labelText() const;
    void refresh();

    /** Assigns the source to this knob's target as a drop does; true when the knob takes sources. */
    bool assign (engine::ModSource source);
    float getLiveValue() const noexcept { return liveValue; }
    bool isDropHovered() const noexcept { return dropHover; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

private:
    bool isActive() const;
    void runChipMenu (int slot);

    WaveProcessor& processor;
    juce::String parameterId;
    juce::String title;
    juce::RangedAudioParameter* parameter = nullptr;
    engine::ModTarget target = engine::ModTarget::None;
    juce::Slider slider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    int hoveredChip = -1;
    int draggedChip = -1;
    float dragStartAmount = 0.0f;
    bool dropHover = false;
    double lastSignature = 0.0;
    float liveValue = 0.0f;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ModKnob)
};
} // namespace nq::wave::ui
