#pragma once

#include "nq/plugins/ui/FrequencyScale.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nq::plugins::ui
{

/** Draws a response curve (frequency in Hz to gain in dB) on a logarithmic axis; clicks pass through it. */
class CurveView : public juce::Component
{
public:
    using Response = std::function<float (float hz)>;

    explicit CurveView (Response response);

    /** Stores the scale, rebuilds the curve and repaints. */
    void setScale (const FrequencyScale& newScale);
    const FrequencyScale& getScale() const noexcept { return scale; }

    /** Rebuilds the curve after what the response reads has changed. */
    void refresh();

    const juce::Path& getCurvePath() const noexcept { return curve; }
    const juce::Path& getFillPath() const noexcept { return fill; }

    void paint (juce::Graphics&) override;

private:
    void rebuild();

    Response response;
    FrequencyScale scale;
    juce::Path curve, fill;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveView)
};

} // namespace nq::plugins::ui
