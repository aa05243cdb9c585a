/*
 * Lays the spectrum, the response curve and the handles over the same bounds and ties them to the
 * processor's parameters. A handle move refreshes the curve directly. Parameters without a handle
 * are gathered in shapeParameters, and a 10 Hz timer compares their values with lastShape. On
 * resize the spectrum's scale is passed to the other two layers.
 */
#include "nq/plugins/effects/filters/EqView.h"

#include "nq/plugins/effects/filters/EqProcessor.h"
#include "nq/plugins/ui/Theme.h"

namespace nq::plugins
{

namespace
{
// Positions five apart share a colour, so entry 0 (the high-pass) and entry 5 look alike.
juce::Colour handleColour (std::size_t position)
{
    const juce::Colour palette[] { ui::theme::textSecondary, ui::theme::accent, ui::theme::meterLow,
                                   ui::theme::meterMid, ui::theme::meterHigh };
    return palette[position % 5];
}
} // namespace

EqView::EqView (EqProcessor& processorToShow)
    : processor (processorToShow), spectrum (processorToShow.getSpectrumAnalyser()),
      curve ([&eq = processorToShow] (float hz) { return eq.getMagnitudeDb (hz); })
{
    spectrum.setDecibelRange (-24.0f, 24.0f);
    addAndMakeVisible (spectrum);
    addAndMakeVisible (curve);
    addAndMakeVisible (handles);

    auto& state = processor.getParameterState();
    const auto bands = EqProcessor::describeBands();
    for (std::size_t position = 0; position < bands.size(); ++position)
    {
        const auto& band = bands[position];
        auto* frequency = state.getParameter (band.frequencyId);
        if (frequency == nullptr)
            continue;

        // An empty id becomes a null gain or Q parameter, so an entry without one still gets its
        // handle.
        handles.addHandle (*frequency, band.gainId.isEmpty() ? nullptr : state.getParameter (band.gainId),
                           band.qId.isEmpty() ? nullptr : state.getParameter (band.qId), handleColour (position),
                           band.label);

        for (const auto& id : { band.onId, band.typeId, band.modeId })
            if (auto* shape = id.isEmpty() ? nullptr : state.getParameter (id))
                shapeParameters.add (shape);
    }
    for (const auto* id : { "hpSlope", "lpSlope", "output" })
        if (auto* shape = state.getParameter (id))
            shapeParameters.add (shape);

    handles.onChange = [this] { curve.refresh(); };
    // Position 0 is the high-pass and the position after the last band is the low-pass, so
    // position 3 selects band index 2 and the cuts leave the selection alone.
    handles.onSelect = [this] (int position)
    {
        if (position >= 1 && position <= static_cast<int> (EqProcessor::numBands))
            processor.selectBand (position - 1);
    };

    lastShape = shapeValues();
    startTimerHz (10);
}

void EqView::resized()
{
    spectrum.setBounds (getLocalBounds());
    curve.setBounds (getLocalBounds());
    handles.setBounds (getLocalBounds());

    // Read after setBounds, so the scale passed on belongs to the new size.
    const auto scale = spectrum.getScale();
    curve.setScale (scale);
    handles.setScale (scale);
}

std::vector<float> EqView::shapeValues() const
{
    std::vector<float> values;
    values.reserve (static_cast<std::size_t> (shapeParameters.size()));
    for (const auto* shape : shapeParameters)
        values.push_back (shape->getValue());
    return values;
}

void EqView::timerCallback()
{
    if (auto shape = shapeValues(); shape != lastShape)
    {
        lastShape = std::move (shape);
        curve.refresh();
    }
}

} // namespace nq::plugins
