/*
 * Stacks spectrum, curve and handles over the same bounds, with the spectrum owning the scale that
 * the other two copy.
 */
#include "nq/plugins/ui/SpectrumCurveView.h"

namespace nq::plugins::ui
{

SpectrumCurveView::SpectrumCurveView (analysis::SpectrumAnalyser& analyser, std::function<float (float)> response,
                                      const std::vector<Handle>& handles)
    : spectrum (analyser), curve (std::move (response))
{
    spectrum.setDecibelRange (-24.0f, 24.0f);
    addAndMakeVisible (spectrum);
    addAndMakeVisible (curve);
    addAndMakeVisible (bandHandles);
    // The two lower layers ignore the mouse, which leaves it to the handles added last, on top.
    spectrum.setInterceptsMouseClicks (false, false);
    curve.setInterceptsMouseClicks (false, false);

    for (const auto& h : handles)
        if (h.frequency != nullptr)
            bandHandles.addHandle (*h.frequency, h.gain, h.q, h.colour, h.label);

    bandHandles.onChange = [this] { curve.refresh(); };
    startTimerHz (20);
}

SpectrumCurveView::~SpectrumCurveView() { stopTimer(); }

void SpectrumCurveView::resized()
{
    const auto bounds = getLocalBounds();
    spectrum.setBounds (bounds);
    curve.setBounds (bounds);
    bandHandles.setBounds (bounds);

    // Read only after spectrum.setBounds, whose resized() recomputes the plot area; an earlier
    // read would hand on the old size.
    const auto scale = spectrum.getScale();
    curve.setScale (scale);
    bandHandles.setScale (scale);
}

void SpectrumCurveView::timerCallback() { curve.refresh(); }

} // namespace nq::plugins::ui
