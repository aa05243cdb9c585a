#pragma once

#include "nq/plugins/ui/BandHandles.h"
#include "nq/plugins/ui/CurveView.h"
#include "nq/plugins/ui/SpectrumView.h"

#include <juce_events/juce_events.h>

#include <vector>

namespace nq::plugins
{

class EqProcessor;

/**
    The EQ's "Frequency response": the output spectrum, the magnitude response and a handle per band and cut
    filter, all on one scale. Pressing a band handle selects that band for the band strip.

    The curve follows the handles' own parameters at once; the parameters no handle carries (band on, type, mode,
    cuts, output) are polled by a light timer, so the curve never shows a response the audio does not have.
*/
class EqView
    : public juce::Component
    , private juce::Timer
{
public:
    explicit EqView (EqProcessor& processor);

    void resized() override;

    ui::SpectrumView& getSpectrumView() noexcept { return spectrum; }
    ui::CurveView& getCurveView() noexcept { return curve; }
    ui::BandHandles& getHandles() noexcept { return handles; }

    /** Rebuilds the curve when a parameter that no handle carries has changed since the last look. */
    void timerCallback() override;

private:
    std::vector<float> shapeValues() const;

    EqProcessor& processor;
    ui::SpectrumView spectrum;
    ui::CurveView curve;
    ui::BandHandles handles;
    juce::Array<juce::RangedAudioParameter*> shapeParameters; // on, type, mode, slopes, output
    std::vector<float> lastShape;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqView)
};

} // namespace nq::plugins
