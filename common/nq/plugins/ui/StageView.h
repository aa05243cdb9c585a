#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace nq::plugins::ui
{
/** What stands on a stage: a caption, a shape and up to two parameters that position it. */
struct StageObject
{
    juce::String label;
    std::int32_t shape = 1; // 0 cabinet, 1 microphone, 2 instrument, 3 marker; others draw the caption only
    juce::Colour colour;
    juce::RangedAudioParameter* xParameter = nullptr;
    juce::RangedAudioParameter* yParameter = nullptr;
    juce::Point<float> position { 0.5f, 0.1f }; // fractions of the stage, x from the left, y from the bottom
    juce::String tooltip;
};

/**
    A small top-down stage: each object stands at the normalised values of its two parameters, is
    dragged to change both at once and follows them when they change elsewhere. Objects without
    parameters are fixed scenery. Message thread only; the parameters must outlive the view.
*/
class StageView final
    : public juce::Component
    , public juce::SettableTooltipClient
{
public:
    StageView() = default;

    /** Places the object at its parameters' values (or its start position) and repaints. */
    void addObject (const StageObject& object);
    int getNumObjects() const noexcept { return (int)objects.size(); }
    /** The bounds less 22 pixels on every side. */
    juce::Rectangle<float> getStageArea() const;
    /** The object's centre in view coordinates; (0, 0) for an index out of range. */
    juce::Point<float> getObjectCentre (int index) const;
    /** The draggable object under the point, the last added winning; -1 for none. */
    int objectAt (juce::Point<float> point) const;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    struct Placed
    {
        StageObject object;
        juce::Point<float> current;
        std::unique_ptr<juce::ParameterAttachment> xAttachment, yAttachment;
    };

    juce::Point<float> toView (juce::Point<float> fraction) const;
    void paintObject (juce::Graphics& g, const Placed& placed, bool highlighted) const;

    std::vector<std::unique_ptr<Placed>> objects;
    int dragIndex = -1;
    int hoverIndex = -1;
};
} // namespace nq::plugins::ui
