/*
 * Shows one strip's equalizer as a response curve with handles to drag, a text header and a grid.
 * refresh copies the parameters into settings and derives the coefficients from them; the curve,
 * header and painting then work from these copies. Dragging a handle calls refresh at once, while
 * an 8 Hz timer catches changes made elsewhere.
 */
#include "nq/drums/ui/EqCurve.h"

#include "nq/drums/processor/ParameterIds.h"

#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::drums
{
namespace
{
namespace theme = plugins::ui::theme;

// Converts the normalised value to the parameter's own unit. A missing parameter reads as 0, so
// callers need no null test.
float valueOf (const juce::RangedAudioParameter* p) { return p == nullptr ? 0.0f : p->convertFrom0to1 (p->getValue()); }
} // namespace

// Keeps about three digits: 440 gives "440 Hz", 2500 gives "2.50 kHz" and 12500 gives "12.5 kHz".
juce::String asHertz (float hz)
{
    if (hz >= 1000.0f)
        return juce::String (hz / 1000.0f, hz < 10000.0f ? 2 : 1) + " kHz";
    return juce::String (juce::roundToInt (hz)) + " Hz";
}

EqCurve::EqCurve (juce::AudioProcessorValueTreeState& state, std::size_t strip, std::function<double()> rate)
    : sampleRate (std::move (rate)), curve ([this] (float hz) { return getMagnitudeDb (hz); })
{
    scale.minDb = -18.0f;
    scale.maxDb = 18.0f;
    addAndMakeVisible (curve);
    // Added after the curve and so in front of it, where the handles receive the mouse.
    addAndMakeVisible (handles);

    const auto param = [&] (const juce::String& name)
    { return state.getParameter (parameterIds::effect (strip, name.toRawUTF8())); };
    equalizerOn = param ("eq");
    lowCut = param ("eqLowCut");
    highCut = param ("eqHighCut");

    static const std::array<juce::Colour, 4> colours { theme::accent, theme::meterLow, theme::meterMid,
                                                       theme::meterHigh };
    if (lowCut != nullptr)
        handles.addHandle (*lowCut, nullptr, nullptr, theme::textSecondary, "HP");
    const auto points = equalizerPoints();
    for (std::size_t i = 0; i < bands.size() && i < points.size(); ++i)
    {
        const juce::String id (points[i].id);
        bands[i] = { param (id + "Freq"), param (id + "Gain"), param (id + "Q") };
        // A band without a frequency parameter gets no handle. There are four colours, so bands
        // may not grow past four without more of them.
        if (bands[i].frequency != nullptr)
            handles.addHandle (*bands[i].frequency, bands[i].gain, bands[i].q, colours[i], points[i].shortName);
    }
    if (highCut != nullptr)
        handles.addHandle (*highCut, nullptr, nullptr, theme::textSecondary, "LP");

    handles.setTooltip (juce::translate ("Drag a point: frequency and gain. Mouse wheel: Q. Double-click: gain "
                                         "to 0 dB. HP and LP: low cut and high cut."));
    handles.onChange = [this] { refresh(); };
    refresh();
    startTimerHz (8);
}

EffectSettings EqCurve::readSettings() const
{
    EffectSettings s;
    s.eq = equalizerOn != nullptr && equalizerOn->getValue() >= 0.5f;
    s.eqLowCut = valueOf (lowCut);
    s.eqHighCut = valueOf (highCut);
    for (std::size_t i = 0; i < bands.size(); ++i)
        s.bands[i] = { valueOf (bands[i].frequency), valueOf (bands[i].gain), valueOf (bands[i].q) };
    return s;
}

float EqCurve::getMagnitudeDb (float frequency) const
{
    return ChannelEffects::equalizerMagnitudeDb (coefficients, settings, frequency, currentSampleRate);
}

void EqCurve::refresh()
{
    settings = readSettings();
    const double r = sampleRate ? sampleRate() : 0.0;
    currentSampleRate = r > 0.0 ? r : 48000.0; // NaN fails the test too
    coefficients = ChannelEffects::makeEqualizerCurve (settings, currentSampleRate);
    curve.setAlpha (settings.eq ? 1.0f : 0.4f);
    handles.setAlpha (settings.eq ? 1.0f : 0.6f);
    curve.refresh();
    repaint();
}

void EqCurve::timerCallback()
{
    const auto now = readSettings();
    const double r = sampleRate ? sampleRate() : 0.0;
    // The test for r > 0 matters while no rate is known: a 0 would differ from the 48000 fallback
    // at each tick and redraw eight times a second.
    if (!(now == settings) || (r > 0.0 && r != currentSampleRate))
        refresh();
}

void EqCurve::resized()
{
    // The header holds two rows of 14 pixels. At 500 by 274 the plot is 484 wide and runs from y =
    // 32 to 270. Both children cover the whole component, so they share these coordinates.
    const int t = std::min (getHeight(), 28);
    scale.area = { 8.0f, static_cast<float> (t + 4), static_cast<float> (std::max (0, getWidth() - 16)),
                   static_cast<float> (std::max (0, getHeight() - t - 8)) };
    curve.setBounds (getLocalBounds());
    handles.setBounds (getLocalBounds());
    curve.setScale (scale);
    handles.setScale (scale);
}

std::array<juce::String, 6> EqCurve::headerTexts() const
{
    std::array<juce::String, 6> texts;
    // The cuts read "off" near the ends of the range: a low cut up to 21 Hz, a high cut from 19900
    // Hz.
    texts[0] = "HP " + (settings.eqLowCut > 21.0f ? asHertz (settings.eqLowCut) : juce::translate ("off"));
    const auto points = equalizerPoints();
    for (std::size_t i = 0; i < 4; ++i)
    {
        const auto& band = settings.bands[i];
        texts[i + 1] = juce::String (points[i].shortName) + " " + asHertz (band.freq) + " " +
                       (band.gain > 0.0f ? "+" : "") + juce::String (band.gain, 1) + " dB Q " +
                       juce::String (band.q, 2);
    }
    texts[5] = "LP " + (settings.eqHighCut < 19900.0f ? asHertz (settings.eqHighCut) : juce::translate ("off"));
    return texts;
}

std::vector<plugins::ui::DrawnText> EqCurve::getDrawnTexts() const
{
    const int t = std::min (getHeight(), 28);
    const auto texts = headerTexts();
    // Three columns in two rows, filled row by row from headerTexts. A width of 500 gives columns
    // of 162 pixels, starting at 6, 168 and 330.
    const int columnWidth = (getWidth() - 12) / 3;
    std::vector<plugins::ui::DrawnText> drawn;
    for (int row = 0; row < 2; ++row)
    {
        const int top = std::min (row * 14, t);
        const int height = std::min (14, t - top);
        for (int column = 0; column < 3; ++column)
        {
            const int left = 6 + column * columnWidth;
            const int width = column == 2 ? std::min (columnWidth, std::max (0, getWidth() - 6 - left)) : columnWidth;
            drawn.push_back ({ texts[static_cast<std::size_t> (row * 3 + column)],
                               juce::Rectangle<int> (left, top, width, height).toFloat(), juce::Font (11.0f),
                               juce::Justification::centredLeft });
        }
    }
    return drawn;
}

void EqCurve::paint (juce::Graphics& g)
{
    g.setColour (theme::backgroundBase);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);

    g.setColour (settings.eq ? theme::textPrimary : theme::textSecondary);
    paintTexts (g, getDrawnTexts());

    const auto plot = scale.area;
    g.setFont (juce::Font (9.0f));
    for (const float f : { 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f })
    {
        // A logarithmic axis from 20 Hz to 20 kHz, a ratio of 1000. 200 Hz lies a third of the way
        // across and 2000 Hz two thirds.
        const float x = plot.getX() + plot.getWidth() * std::log (f / 20.0f) / std::log (1000.0f);
        g.setColour (theme::borderSubtle);
        g.drawVerticalLine (juce::roundToInt (x), plot.getY(), plot.getBottom());
        g.setColour (theme::textSecondary);
        const auto label =
            f >= 1000.0f ? juce::String (juce::roundToInt (f / 1000.0f)) + "k" : juce::String (juce::roundToInt (f));
        g.drawText (label, juce::Rectangle<float> (x + 2.0f, plot.getBottom() - 11.0f, 30.0f, 10.0f),
                    juce::Justification::centredLeft, false);
    }
    for (const float db : { -12.0f, -6.0f, 0.0f, 6.0f, 12.0f })
    {
        // The 18 and 36 repeat the constructor's range of -18 to 18 dB and have to change with it,
        // or the grid would no longer fit the curve. 0 dB falls in the middle, and 12 dB at 30 /
        // 36 of the height from the bottom.
        const int y = juce::roundToInt (plot.getBottom() - plot.getHeight() * (db + 18.0f) / 36.0f);
        g.setColour (db == 0.0f ? theme::textSecondary.withAlpha (0.6f) : theme::borderSubtle);
        g.drawHorizontalLine (y, plot.getX(), plot.getRight());
    }
}
} // namespace nq::drums
