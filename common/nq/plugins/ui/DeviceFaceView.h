#pragma once

#include "nq/plugins/ui/AssetLibrary.h"
#include "nq/plugins/ui/FaceDescription.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace nq::plugins::ui
{
/** The front face of one device: its artwork scaled to fit, a working control per FaceControl bound to
    its parameter, and the captions under them. Message thread only. */
class DeviceFaceView : public juce::Component
{
public:
    /** One control of the face. */
    class Part
    {
    public:
        explicit Part (FaceControl c) : control (std::move (c)) {}
        virtual ~Part() = default;
        virtual juce::Component& component() = 0;
        virtual bool isBound() const { return false; }
        virtual juce::String valueText() const { return {}; }

        FaceControl control;
    };

    class Knob;
    class Toggle;
    class Footswitch;
    class Indicator;
    class Treadle;

    /** One caption as laid out for painting, in component coordinates. */
    struct Label
    {
        juce::String name;
        juce::String value;
        juce::Rectangle<float> area;
        float fontSize = 0.0f;
    };

    /** Both references must outlive the view. Controls whose parameter is missing are left out
        (indicators stay, unbound and lit). */
    DeviceFaceView (juce::AudioProcessorValueTreeState& parameters, const AssetLibrary& library,
                    FaceDescription description);
    ~DeviceFaceView() override;

    /** The height that keeps the face's aspect ratio. */
    int getHeightForWidth (int width) const;
    juce::Point<int> getFaceSize() const { return faceSize; }
    /** The description, its label colour as the view resolved it from the artwork. */
    const FaceDescription& getDescription() const { return description; }
    int getNumBoundControls() const;
    /** The parts in the order of the controls that made them. */
    const std::vector<std::unique_ptr<Part>>& getParts() const { return parts; }

    float scale() const;
    /** Scales uniformly and centres the face in the component. */
    juce::AffineTransform faceToComponent() const;
    std::vector<Label> layoutLabels() const;

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    juce::AudioProcessorValueTreeState& parameters;
    const AssetLibrary& library;
    FaceDescription description;
    juce::Point<int> faceSize;
    std::vector<std::unique_ptr<Part>> parts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceFaceView)
};
} // namespace nq::plugins::ui
