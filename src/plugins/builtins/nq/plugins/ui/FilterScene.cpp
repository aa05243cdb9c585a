/*
 * Turns a filter's type, cutoff, resonance and sweep depth into a response curve that can be
 * dragged. The factory looks the parameters up once, and its draw function reads their current
 * values at each paint. From those it derives a Q, asks for the response in dB at one frequency
 * per plotted point, and maps the result to pixels. An absent parameter is replaced by a constant.
 */
#include "nq/plugins/ui/FilterScene.h"

#include "nq/plugins/ui/SceneLabel.h"
#include "nq/plugins/ui/SceneParameters.h"
#include "nq/plugins/ui/Theme.h"

#include <cmath>
#include <limits>

namespace nq::plugins::ui
{

// Squaring gives finer control at low resonance: 50 % yields 0.5 + 11.5 x 0.25 = 3.375, well below
// the midpoint of 6.25.
float qFor (float resonancePercent) noexcept
{
    const auto r = resonancePercent / 100.0f;
    if (r < 0.0f)
        return 0.5f;
    if (r > 1.0f)
        return 12.0f;
    return 0.5f + 11.5f * r * r;
}

std::optional<float> responseDb (int type, float hz, float cutoffHz, float q) noexcept
{
    const auto r = hz / cutoffHz;
    // At the cutoff r is 1 and this shrinks to 1/q, so low-pass and high-pass peak near q there
    // while the band-pass passes exactly 1, or 0 dB.
    const auto den = std::sqrt ((r / q) * (r / q) + (1.0f - r * r) * (1.0f - r * r));
    float magnitude;

    if (type == 0)
    {
        if (!(den > 1.0e-6f))
            return std::numeric_limits<float>::infinity();
        magnitude = 1.0f / den;
    }
    else if (type == 1)
    {
        magnitude = (r / q) / std::max (den, 1.0e-6f);
    }
    else
    {
        magnitude = r * r / std::max (den, 1.0e-6f);
    }

    if (!(magnitude > 0.0f))
        return std::nullopt;

    const auto dB = 20.0f * std::log10 (magnitude);
    return dB > -100.0f ? std::optional<float> (dB) : std::nullopt;
}

juce::String cutoffText (float hz)
{
    if (hz >= 1000.0f)
        return juce::String (hz / 1000.0f, 2) + " kHz";
    return juce::String (juce::roundToInt (hz)) + " Hz";
}

std::unique_ptr<ParamScene> makeFilterScene (juce::AudioProcessorValueTreeState& state, FilterOptions options)
{
    // The functions below keep these raw pointers, so the parameters must outlive the scene; each
    // may be null.
    auto* type = sceneParameter (state, options.typeId);
    auto* cutoff = sceneParameter (state, options.cutoffId);
    auto* resonance = sceneParameter (state, options.resonanceId);
    auto* depth = sceneParameter (state, options.lfoDepthId);

    ParamScene::Config config;
    config.axesAt = [cutoff, resonance] (juce::Point<float>) { return ParamScene::Axes { cutoff, resonance }; };
    config.hint = juce::translate ("Drag sideways: frequency, up or down: resonance");
    config.draw = [type, cutoff, resonance, depth] (juce::Graphics& g, juce::Rectangle<float> area, double)
    {
        const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight(), bottom = y + h;
        // The clamp keeps the cutoff above zero, as it is both a divisor in the response and the
        // argument of a logarithm in xOf.
        const auto fc = cutoff != nullptr ? juce::jlimit (20.0f, 20000.0f, plainValue (*cutoff)) : 1000.0f;
        const auto q = resonance != nullptr ? plugins::ui::qFor (plainValue (*resonance)) : 2.34f;
        const auto kind = type != nullptr ? juce::roundToInt (plainValue (*type)) : 0;
        // The axis spans three decades, hence the 1000: 200 Hz lies at one third of the width.
        const auto xOf = [&] (float f) { return x + w * std::log (f / 20.0f) / std::log (1000.0f); };
        // +24 dB is the top and -48 dB the bottom, which puts 0 dB at 24/72, the same third where
        // the bar line is drawn.
        const auto yOfDb = [&] (float dB) { return y + h * juce::jlimit (0.0f, 1.0f, (24.0f - dB) / 72.0f); };
        const auto yAt = [&] (float f)
        {
            const auto dB = plugins::ui::responseDb (kind, f, fc, q);
            if (!dB)
                return bottom;
            return std::isinf (*dB) ? y : yOfDb (*dB);
        };

        g.setColour (theme::gridBeat);
        for (const auto f : { 100.0f, 1000.0f, 10000.0f })
            g.fillRect (xOf (f), y, 1.0f, h);
        g.setColour (theme::gridBar);
        g.fillRect (x, y + h / 3.0f, w, 1.0f);

        if (depth != nullptr)
            if (const auto d = std::abs (plainValue (*depth)); d > 0.01f)
            {
                // Depth counts octaves both ways: 1 around 1000 Hz shades 500 to 2000 Hz. Ends
                // beyond the axis are cut at the plot's edges.
                const auto lo = fc * std::exp2 (-d), hi = fc * std::exp2 (d);
                const auto xl = lo > 20.0f ? xOf (lo) : x;
                const auto xh = hi < 20000.0f ? xOf (hi) : x + w;
                g.setColour (theme::meterMid.withAlpha (0.12f));
                g.fillRect (xl, y, xh - xl, h);
            }

        juce::Path response;
        for (int k = 0; k <= (int)w; k += 2)
        {
            // The inverse of xOf, so the curve and the marker share one frequency scale.
            const auto point = juce::Point<float> (x + (float)k, yAt (20.0f * std::pow (1000.0f, (float)k / w)));
            if (k == 0)
                response.startNewSubPath (point);
            else
                response.lineTo (point);
        }

        // The copy alone gets the bottom edge, so the stroke below follows just the curve.
        auto filled = response;
        filled.lineTo (x + w, bottom);
        filled.lineTo (x, bottom);
        filled.closeSubPath();
        g.setColour (theme::accent.withAlpha (0.25f));
        g.fillPath (filled);
        g.setColour (theme::accent);
        g.strokePath (response, juce::PathStrokeType (1.8f));

        // Matches the response at r = 1, which keeps the marker on the curve for each type.
        const auto markerDb = kind == 1 ? 0.0f : 20.0f * std::log10 (q);
        g.setColour (theme::textPrimary);
        g.fillEllipse (xOf (fc) - 5.0f, yOfDb (markerDb) - 5.0f, 10.0f, 10.0f);

        label (g, plugins::ui::cutoffText (fc), { x, y, w, 13.0f }, juce::Justification::topRight, theme::textPrimary);
        label (g, "20 Hz", { x, bottom - 26.0f, w, 13.0f }, juce::Justification::bottomLeft, theme::textSecondary);
    };

    return std::make_unique<ParamScene> (std::move (config));
}

} // namespace nq::plugins::ui
