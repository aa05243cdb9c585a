#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace nq::plugins
{

class GraphicEqProcessor;

/**
    The graphic equaliser's row of faders: a press sets the band under the pointer to the pointer's height, and a
    sweep across the row draws a curve (one gesture per band). A double-click returns a band to 0 dB.
    A view with no fader area ignores the mouse, so no press can turn into a non-finite value.
*/
class GraphicEqView
    : public juce::Component
    , public juce::SettableTooltipClient
{
public:
    explicit GraphicEqView (GraphicEqProcessor& processor);
    ~GraphicEqView() override;

    int getNumBands() const noexcept { return static_cast<int> (entries.size()); }
    float getBandGainDb (int index) const noexcept;

    /** Where the faders live: the bounds less a scale column on the left, the label row and small margins. */
    juce::Rectangle<float> faderArea() const noexcept;
    /** The band under an x position, held to the first and last band. */
    int bandAt (float x) const noexcept;
    /** The gain for a y position: +12 dB at the area's top, -12 dB at its bottom, held beyond them. */
    float gainAt (float y) const noexcept;
    /** The y position of a gain. */
    float yFor (float dB) const noexcept;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

private:
    struct Band
    {
        juce::RangedAudioParameter* parameter = nullptr;
        juce::String label;
        float gainDb = 0.0f;
        std::unique_ptr<juce::ParameterAttachment> attachment;
    };

    bool hasArea() const noexcept;
    void setFromMouse (const juce::MouseEvent& event);

    std::vector<std::unique_ptr<Band>> entries;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphicEqView)
};

} // namespace nq::plugins
