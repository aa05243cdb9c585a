/*
 * Polls an analyser on a timer and turns its magnitudes into a filled path, which paint draws over
 * a labelled grid. `scale` is shared state: resized sets its area, setDecibelRange its dB limits,
 * and both the path and the grid are laid out from it. The path is rebuilt on new data or a new
 * size, so painting itself never touches the analyser.
 */
#include "nq/plugins/ui/SpectrumView.h"

#include "nq/plugins/ui/FontOptions.h"
#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::plugins::ui
{

namespace
{
constexpr float gridFrequencies[] = { 20.0f,   50.0f,   100.0f,  200.0f,   500.0f,
                                      1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f };
constexpr float traceFloorDb = -90.0f;
} // namespace

SpectrumView::SpectrumView (analysis::SpectrumAnalyser& analyserToShow) : analyser (analyserToShow)
{
    setInterceptsMouseClicks (false, false);
    startTimerHz (30);
}

void SpectrumView::setDecibelRange (float minDb, float maxDb)
{
    // The path needs no rebuild here, as its height comes from `traceFloorDb` and not from these
    // limits.
    scale.minDb = minDb;
    scale.maxDb = maxDb;
    repaint();
}

void SpectrumView::resized()
{
    // Keeps 34 px on the left for the dB labels and 14 px below for the frequency labels.
    scale.area = { 34.0f, 0.0f, (float)std::max (0, getWidth() - 34), (float)std::max (0, getHeight() - 14) };
    updateSpectrumPath();
}

void SpectrumView::timerCallback()
{
    if (analyser.update())
    {
        updateSpectrumPath();
        repaint();
    }
}

void SpectrumView::updateSpectrumPath()
{
    spectrumPath.clear();
    const auto magnitudes = analyser.getMagnitudesDb();
    const auto& area = scale.area;

    // Leaves the path empty; a zero width would otherwise be divided by below.
    if (magnitudes.empty() || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    const auto lastBin = (int)magnitudes.size() - 1;
    const auto bottom = area.getY() + area.getHeight();
    const auto ratio = scale.maxHz / scale.minHz;
    spectrumPath.startNewSubPath (area.getX(), bottom);

    const auto columns = (int)area.getWidth();
    for (int i = 0; i <= columns; ++i)
    {
        const auto x = area.getX() + (float)i;
        const auto t0 = juce::jlimit (0.0f, 1.0f, (float)i / area.getWidth());
        const auto t1 = juce::jlimit (0.0f, 1.0f, (float)(i + 1) / area.getWidth());
        // Equal steps in t multiply the frequency by equal factors, so t = 0.5 lands on the
        // geometric mean of the two limits.
        const auto f0 = scale.minHz * std::pow (ratio, t0);
        const auto f1 = scale.minHz * std::pow (ratio, t1);

        const auto binHz = analyser.getFrequencyForBin (1);
        if (!(binHz > 0.0f))
            break;

        // Starts at bin 1, which keeps the DC bin out of the trace.
        const auto b0 = juce::jlimit (1, lastBin, (int)(f0 / binHz));
        const auto b1 = (int)(f1 / binHz);
        // At the low end a column can be narrower than a bin. With bins 47 Hz apart, 20 to 21 Hz
        // gives b1 = 0 but b0 = 1, so `end` becomes 1 and one bin is still read.
        const auto end = b1 < b0 ? b0 : std::min (b1, lastBin);

        // Takes the loudest bin of the column rather than a mean, so a narrow tone stays visible
        // at the top end, where a column spans many bins.
        auto peak = -200.0f;
        for (int b = b0; b <= end; ++b)
            peak = std::max (peak, magnitudes[(size_t)b]);

        // Maps -90 dB to 0, -45 dB to 0.5 and 0 dB to 1; anything outside is clamped.
        const auto level = juce::jlimit (0.0f, 1.0f, (peak - traceFloorDb) / -traceFloorDb);
        spectrumPath.lineTo (x, bottom - level * area.getHeight());
    }

    spectrumPath.lineTo (area.getX() + area.getWidth(), bottom);
    spectrumPath.closeSubPath();
}

juce::Array<float> SpectrumView::decibelLines (float minDb, float maxDb)
{
    // A span of 48 dB gets steps of 6 and thus nine lines, while -90 to 0 gets -90, -70, -50, -30
    // and -10. The 0.01 in the loop keeps the last line despite rounding.
    const auto step = maxDb - minDb > 60.0f ? 20.0f : 6.0f;
    juce::Array<float> lines;
    for (auto d = minDb; d <= maxDb + 0.01f; d += step)
        lines.add (d);
    return lines;
}

juce::String SpectrumView::numberText (float value) { return juce::String (value, 0, false); }

juce::String SpectrumView::frequencyText (float hz)
{
    return hz < 1000.0f ? numberText (hz) : numberText (hz / 1000.0f) + "k";
}

void SpectrumView::paint (juce::Graphics& g)
{
    const auto& area = scale.area;
    g.setColour (theme::backgroundInput);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
    g.setFont (makeFont (10.0f));

    for (const auto hz : gridFrequencies)
    {
        const auto x = scale.xForFrequency (hz);
        const auto major = hz == 100.0f || hz == 1000.0f || hz == 10000.0f;
        g.setColour (major ? theme::gridBar : theme::gridBeat);
        g.drawVerticalLine ((int)x, area.getY(), area.getBottom());

        // Centres the 32 px label on its line but shifts it inwards near an edge, so that it is
        // not cut off.
        const auto left = std::min ((float)getWidth() - 32.0f, std::max (0.0f, x - 16.0f));
        g.setColour (theme::textSecondary);
        g.drawText (frequencyText (hz), juce::Rectangle<float> (left, area.getBottom(), 32.0f, 14.0f),
                    juce::Justification::centred, true);
    }

    for (const auto d : decibelLines (scale.minDb, scale.maxDb))
    {
        const auto y = scale.yForDb (d);
        g.setColour (std::abs (d) < 0.01f ? theme::gridBar : theme::gridBeat);
        g.drawHorizontalLine ((int)y, area.getX(), area.getRight());
        g.setColour (theme::textSecondary);
        g.drawText (numberText (d), juce::Rectangle<float> (0.0f, y - 7.0f, 30.0f, 14.0f),
                    juce::Justification::centredRight, true);
    }

    g.setColour (theme::accentSoft);
    g.fillPath (spectrumPath);
    g.setColour (theme::accent.withAlpha (0.5f));
    g.strokePath (spectrumPath, juce::PathStrokeType (1.0f));
}

} // namespace nq::plugins::ui
