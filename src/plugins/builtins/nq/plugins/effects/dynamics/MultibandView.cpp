/*
 * Draws the bands, thresholds, crossovers and reduction meters over a spectrum and turns mouse
 * actions into parameter changes. bandArea, xForFrequency and yForLevel map parameter values to
 * pixels through the spectrum's scale; painting and targetAt share them, so what is drawn and what
 * can be grabbed stay aligned. mouseDown stores the hit in dragTarget, mouseDrag changes that
 * parameter, and mouseUp closes the gesture and clears the target. Parameters are read afresh at
 * each repaint, so automation shows up without listeners. A 30 Hz timer smooths the meters and
 * triggers the repaint.
 */
#include "nq/plugins/effects/dynamics/MultibandView.h"

#include "nq/plugins/effects/dynamics/MultibandCompressorProcessor.h"
#include "nq/plugins/ui/FontOptions.h"
#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::plugins
{

namespace
{
const std::array<juce::Colour, 4> bandColours { ui::theme::accent, ui::theme::meterLow, ui::theme::meterMid,
                                                ui::theme::meterHigh };

// Distance in pixels on either side of the line, so a crossover can be grabbed in a strip 10
// pixels wide.
constexpr float crossoverReach = 5.0f;
constexpr float titleHeight = 18.0f;
constexpr float thresholdReach = 6.0f;
constexpr float minimumSpacing = 1.3f; // neighbouring crossovers set by dragging stay this factor apart

bool isOn (const juce::RangedAudioParameter* parameter) { return parameter != nullptr && parameter->getValue() > 0.5f; }

// One decimal from 1000 Hz up, whole hertz below: 6000 gives "6.0 kHz", 120 gives "120 Hz".
juce::String frequencyText (float hz)
{
    if (hz >= 1000.0f)
        return juce::String (hz / 1000.0f, 1) + " kHz";
    return juce::String (juce::roundToInt (hz)) + " Hz";
}
} // namespace

MultibandView::MultibandView (MultibandCompressorProcessor& processorToShow)
    : processor (processorToShow), spectrum (processorToShow.getSpectrumAnalyser())
{
    spectrum.setDecibelRange (-72.0f, 0.0f);
    // The spectrum covers the whole view, so without this it would take the clicks and the mouse
    // handlers here would not see them.
    spectrum.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (spectrum);

    auto& state = processor.getParameterState();
    // getParameter returns null for an unknown id, which is why the code that uses these pointers
    // tests them first.
    for (std::size_t i = 0; i < crossovers.size(); ++i)
        crossovers[i] = state.getParameter (MultibandCompressorProcessor::crossoverParameterId (i));
    for (std::size_t b = 0; b < thresholds.size(); ++b)
    {
        thresholds[b] = state.getParameter (MultibandCompressorProcessor::bandParameterId (b, "Threshold"));
        solos[b] = state.getParameter (MultibandCompressorProcessor::bandParameterId (b, "Solo"));
        bypasses[b] = state.getParameter (MultibandCompressorProcessor::bandParameterId (b, "Bypass"));
    }

    // Started last, once the pointers that the ticks and repaints read are in place.
    startTimerHz (30);
}

MultibandView::~MultibandView() { stopTimer(); }

float MultibandView::valueOf (const juce::RangedAudioParameter* parameter) const
{
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
}

void MultibandView::setValue (juce::RangedAudioParameter* parameter, float plainValue)
{
    // A non-finite value must never reach a parameter, the saved state or the audio.
    if (parameter != nullptr && std::isfinite (plainValue))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

void MultibandView::resized() { spectrum.setBounds (getLocalBounds()); }

// Logarithmic, so equal frequency ratios take equal widths: on a scale from 20 to 20000 Hz, 200 Hz
// lies a third of the way across. mouseDrag holds the inverse formula, and the two must change
// together.
float MultibandView::xForFrequency (float hz) const
{
    const auto scale = spectrum.getScale();
    return scale.area.getX() +
           std::log (hz / scale.minHz) / std::log (scale.maxHz / scale.minHz) * scale.area.getWidth();
}

// Linear in dB and flipped, because y grows downwards: on a scale from -72 to 0 dB, -18 dB lies a
// quarter of the height below the top.
float MultibandView::yForLevel (float dB) const
{
    const auto scale = spectrum.getScale();
    const auto& area = scale.area;
    return area.getY() + area.getHeight() - (dB - scale.minDb) / (scale.maxDb - scale.minDb) * area.getHeight();
}

// Band b reaches from crossover b - 1 to crossover b; the outer bands end at the edges of the
// plot. The parameters can be set out of order outside this view, and such a band gets width 0
// instead of a negative one.
juce::Rectangle<float> MultibandView::bandArea (int band) const
{
    const auto area = spectrum.getScale().area;
    const auto left =
        band == 0 ? area.getX() : xForFrequency (valueOf (crossovers[static_cast<std::size_t> (band - 1)]));
    const auto right =
        band == 3 ? area.getRight() : xForFrequency (valueOf (crossovers[static_cast<std::size_t> (band)]));
    return { left, area.getY(), std::max (right - left, 0.0f), area.getHeight() };
}

MultibandView::Target MultibandView::targetAt (juce::Point<float> point) const
{
    // Only x is compared, so a crossover can be grabbed at any height. Where several are within
    // reach, the lowest index wins.
    for (int k = 0; k < 3; ++k)
        if (crossovers[static_cast<std::size_t> (k)] != nullptr &&
            std::abs (point.x - xForFrequency (valueOf (crossovers[static_cast<std::size_t> (k)]))) <= crossoverReach)
            return { Target::crossover, k };

    for (int b = 0; b < 4; ++b)
    {
        const auto area = bandArea (b);
        if (!area.contains (point))
            continue;
        // Tested before the threshold, so a threshold line that runs through the title strip
        // cannot be grabbed there.
        if (point.y - area.getY() <= titleHeight)
            return { Target::titleStrip, b };
        if (std::abs (point.y - yForLevel (valueOf (thresholds[static_cast<std::size_t> (b)]))) <= thresholdReach)
            return { Target::threshold, b };
    }

    return {};
}

void MultibandView::mouseMove (const juce::MouseEvent& event)
{
    switch (targetAt (event.position).kind)
    {
        case Target::crossover: setMouseCursor (juce::MouseCursor::LeftRightResizeCursor); break;
        case Target::threshold: setMouseCursor (juce::MouseCursor::UpDownResizeCursor); break;
        case Target::titleStrip: setMouseCursor (juce::MouseCursor::PointingHandCursor); break;
        case Target::none: setMouseCursor (juce::MouseCursor::NormalCursor); break;
    }
}

void MultibandView::mouseDown (const juce::MouseEvent& event)
{
    // The target is fixed at the press. The drag stays with it even when the pointer crosses
    // another line or leaves the band.
    dragTarget = targetAt (event.position);
    const auto i = static_cast<std::size_t> (dragTarget.index);
    // The gesture opened here is closed in mouseUp under the same conditions, so the host gets
    // matching begin and end calls.
    if (dragTarget.kind == Target::crossover && crossovers[i] != nullptr)
        crossovers[i]->beginChangeGesture();
    else if (dragTarget.kind == Target::threshold && thresholds[i] != nullptr)
        thresholds[i]->beginChangeGesture();
}

void MultibandView::mouseDrag (const juce::MouseEvent& event)
{
    const auto scale = spectrum.getScale();
    const auto& area = scale.area;
    const auto i = static_cast<std::size_t> (dragTarget.index);

    // A view without room has no position to read a value from: the drag changes nothing.
    if (dragTarget.kind == Target::crossover && area.getWidth() > 0.0f)
    {
        // The neighbours bound the drag. With crossovers at 120, 1000 and 6000 Hz, the middle one
        // moves between 156 and about 4615 Hz, the first between 30 and about 769 Hz.
        const auto lower = i == 0 ? 30.0f : valueOf (crossovers[i - 1]) * minimumSpacing;
        const auto upper = i == 2 ? 16000.0f : valueOf (crossovers[i + 1]) / minimumSpacing;
        // Neighbours can be too close for any value to fit: between 1000 and 1500 Hz, lower is
        // 1300 and upper about 1154. The crossover then stays put, and jlimit never gets reversed
        // bounds.
        if (upper >= lower)
        {
            const auto p = juce::jlimit (0.0f, 1.0f, (event.position.x - area.getX()) / area.getWidth());
            // Inverse of xForFrequency: halfway across a scale from 20 to 20000 Hz gives about 632
            // Hz.
            const auto hz = scale.minHz * std::pow (scale.maxHz / scale.minHz, p);
            setValue (crossovers[i], juce::jlimit (lower, upper, hz));
        }
    }
    else if (dragTarget.kind == Target::threshold && area.getHeight() > 0.0f)
    {
        const auto p =
            juce::jlimit (0.0f, 1.0f, (area.getY() + area.getHeight() - event.position.y) / area.getHeight());
        // The plot can reach lower than the parameter: with a scale from -72 to 0 dB, half height
        // gives -36 dB, while the bottom edge gives -72 and is limited to -60.
        setValue (thresholds[i], juce::jlimit (-60.0f, 0.0f, scale.minDb + (scale.maxDb - scale.minDb) * p));
    }

    repaint();
}

void MultibandView::toggleInGesture (juce::RangedAudioParameter* parameter)
{
    if (parameter == nullptr)
        return;

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.0f : 1.0f);
    parameter->endChangeGesture();
}

void MultibandView::mouseUp (const juce::MouseEvent& event)
{
    const auto i = static_cast<std::size_t> (dragTarget.index);
    if (dragTarget.kind == Target::crossover && crossovers[i] != nullptr)
        crossovers[i]->endChangeGesture();
    else if (dragTarget.kind == Target::threshold && thresholds[i] != nullptr)
        thresholds[i]->endChangeGesture();
    else if (dragTarget.kind == Target::titleStrip && !event.mouseWasDraggedSinceMouseDown() &&
             event.getNumberOfClicks() == 1)
        toggleInGesture (solos[i]);

    dragTarget = {};
    repaint();
}

void MultibandView::mouseDoubleClick (const juce::MouseEvent& event)
{
    // Looked up again, because mouseUp clears dragTarget.
    const auto target = targetAt (event.position);
    const auto i = static_cast<std::size_t> (target.index);

    if (target.kind == Target::titleStrip)
    {
        // The first click of the pair has already toggled solo, so it is switched off here. A band
        // that was soloed before the double click therefore also ends with solo off.
        if (solos[i] != nullptr)
            solos[i]->setValueNotifyingHost (0.0f);
        toggleInGesture (bypasses[i]);
    }
    else if (target.kind == Target::threshold && thresholds[i] != nullptr)
    {
        // getDefaultValue is already normalised to 0 to 1, so it must not go through setValue,
        // which expects a plain value.
        thresholds[i]->setValueNotifyingHost (thresholds[i]->getDefaultValue());
    }
}

void MultibandView::timerCallback()
{
    for (std::size_t b = 0; b < displayed.size(); ++b)
    {
        const auto r = -processor.getBandReductionDb (b);
        // After a reduction of 8 dB ends, successive ticks show 6, 4.5 and 3.4 dB.
        displayed[b] = r > displayed[b] ? r : displayed[b] + (r - displayed[b]) * 0.25f;
    }
    repaint();
}

// Painting in paint() would end up beneath the spectrum, which is a child filling the view. The
// crossovers come after the bands so that the band fills do not tint them.
void MultibandView::paintOverChildren (juce::Graphics& g)
{
    g.setFont (ui::makeFont (11.0f));

    auto anySoloed = false;
    for (const auto* solo : solos)
        anySoloed = anySoloed || valueOf (solo) > 0.5f;

    for (int b = 0; b < 4; ++b)
        paintBand (g, b, anySoloed);
    for (int k = 0; k < 3; ++k)
        paintCrossover (g, k);
}

void MultibandView::paintBand (juce::Graphics& g, int band, bool anySoloed)
{
    const auto i = static_cast<std::size_t> (band);
    const auto area = bandArea (band);
    const auto bypassed = isOn (bypasses[i]);
    const auto soloed = isOn (solos[i]);
    // Bypass outranks solo for the fill colour, and one soloed band greys all the bands that are
    // not soloed.
    const auto muted = bypassed || (anySoloed && !soloed);
    const auto colour = muted ? ui::theme::textDisabled : bandColours[i];

    g.setColour (colour.withAlpha (muted ? 0.05f : 0.1f));
    g.fillRect (area);

    auto label = juce::translate (MultibandCompressorProcessor::bandName (i));
    if (soloed)
        label << "  S";

    if (bypassed)
    {
        label << "  " << juce::translate ("off");
    }
    else
    {
        const auto lineY = yForLevel (valueOf (thresholds[i]));
        // A second faint layer from the top of the plot down to the threshold marks the levels
        // above it.
        g.setColour (colour.withAlpha (0.1f));
        g.fillRect (area.withHeight (std::max (0.0f, lineY - area.getY())));

        const auto dragged = dragTarget == Target { Target::threshold, band };
        g.setColour (colour.withAlpha (dragged ? 1.0f : 0.85f));
        if (area.getWidth() - 4.0f > 0.0f)
            g.fillRect (area.getX() + 2.0f, lineY - 1.0f, area.getWidth() - 4.0f, 2.0f);
        // Narrower bands keep the line but drop the number, which would not fit.
        if (area.getWidth() > 64.0f)
            g.drawText (juce::String (valueOf (thresholds[i]), 1) + " dB",
                        juce::Rectangle<float> (area.getX() + 6.0f, lineY - 15.0f, area.getWidth() - 12.0f, 13.0f),
                        juce::Justification::centredRight, true);

        if (const auto reduction = displayed[i]; reduction > 0.05f)
        {
            const auto barWidth = std::min (area.getWidth() / 2.0f, 32.0f);
            // Left offset and width shrink together to keep the bar centred: a band 40 pixels wide
            // gets a bar of 20 starting 10 left of the centre, and from 64 pixels up it is 32
            // wide.
            const auto barLeft = area.getCentreX() - std::min (area.getWidth() / 4.0f, 16.0f);
            const auto barTop = area.getY() + titleHeight;
            // Full length is reached at 24 dB and covers 60 percent of the height below the title.
            // In an area 240 pixels high, 12 dB gives 0.5 * 222 * 0.6, about 67 pixels.
            const auto barHeight = std::min (reduction / 24.0f, 1.0f) * (area.getHeight() - titleHeight) * 0.6f;
            g.setColour (ui::theme::meterHigh.withAlpha (0.85f));
            g.fillRoundedRectangle (barLeft, barTop, barWidth, barHeight, 2.0f);
            g.setColour (ui::theme::textPrimary);
            g.drawText ("-" + juce::String (reduction, 1),
                        juce::Rectangle<float> (barLeft - 20.0f, barTop + barHeight + 2.0f, barWidth + 40.0f, 13.0f),
                        juce::Justification::centred, true);
        }
    }

    g.setColour (soloed ? ui::theme::solo : colour);
    g.drawText (
        label,
        juce::Rectangle<float> (area.getX() + 4.0f, area.getY(), std::max (area.getWidth() - 8.0f, 0.0f), titleHeight),
        juce::Justification::centred, true);
}

void MultibandView::paintCrossover (juce::Graphics& g, int index)
{
    const auto* parameter = crossovers[static_cast<std::size_t> (index)];
    if (parameter == nullptr)
        return;

    const auto area = spectrum.getScale().area;
    const auto hz = valueOf (parameter);
    const auto x = xForFrequency (hz);
    const auto dragged = dragTarget == Target { Target::crossover, index };

    g.setColour (dragged ? ui::theme::textPrimary : ui::theme::textSecondary);
    g.fillRect (x - 0.75f, area.getY(), 1.5f, area.getHeight());
    g.fillRoundedRectangle (x - 4.0f, area.getBottom() - 34.0f, 8.0f, 20.0f, 3.0f);

    g.setColour (ui::theme::textPrimary);
    g.drawText (frequencyText (hz), juce::Rectangle<float> (x + 7.0f, area.getBottom() - 32.0f, 60.0f, 14.0f),
                juce::Justification::centredLeft, true);
}

} // namespace nq::plugins
