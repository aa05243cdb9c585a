#pragma once

#include "nq/plugins/ui/FrequencyScale.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace nq::plugins::ui
{

/**
    One round handle per filter band at (frequency, gain): dragging moves frequency and gain, the wheel turns Q,
    a double-click resets the gain. Every change goes through the band's parameters.
*/
class BandHandles
    : public juce::Component
    , public juce::SettableTooltipClient
{
public:
    BandHandles();
    ~BandHandles() override;

    /** Called after every change of a bound parameter. */
    std::function<void()> onChange;

    /** Called with the index of a handle when it is pressed. */
    std::function<void (int)> onSelect;

    /** Appends a handle; gain and Q are optional (null). */
    void addHandle (juce::RangedAudioParameter& frequency, juce::RangedAudioParameter* gain,
                    juce::RangedAudioParameter* q, juce::Colour colour, const juce::String& name);

    void setScale (const FrequencyScale& newScale);
    const FrequencyScale& getScale() const noexcept { return scale; }

    int getNumHandles() const noexcept { return static_cast<int> (handles.size()); }
    juce::Point<float> getHandleCentre (int index) const;

    /** The handle under a point, the one added last where handles overlap; -1 when none. */
    int handleAt (juce::Point<float> point) const;

    /** Repaints and tells onChange. */
    void changed();

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

    /** A band: its parameters, look and the values last reported by them. */
    struct Handle
    {
        juce::RangedAudioParameter* frequencyParameter = nullptr;
        juce::RangedAudioParameter* gainParameter = nullptr;
        juce::RangedAudioParameter* qParameter = nullptr;
        juce::Colour colour;
        juce::String name;
        float frequency = 1000.0f;
        float gain = 0.0f;
        float q = 0.707f;
        std::unique_ptr<juce::ParameterAttachment> frequencyAttachment, gainAttachment, qAttachment;
    };

    const Handle& getHandle (int index) const { return *handles.at (static_cast<size_t> (index)); }

private:
    FrequencyScale scale;
    std::vector<std::unique_ptr<Handle>> handles;
    int draggedIndex = -1;
    int hoveredIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandHandles)
};

} // namespace nq::plugins::ui
