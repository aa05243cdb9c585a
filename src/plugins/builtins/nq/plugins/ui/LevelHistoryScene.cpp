/*
 * Records a level and a gain change at each tick and paints them as two filled areas over time.
 * The tick and draw functions share one ring buffer, which has no lock, so both must run on the
 * same thread. The level rises from the bottom of the plot, while the gain change hangs from the
 * top. A threshold parameter, when found, adds a captioned line and takes the vertical drag.
 */
#include "nq/plugins/ui/LevelHistoryScene.h"

#include "nq/plugins/ui/SceneLabel.h"
#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::plugins::ui
{

juce::String gainChangeText (float dB) { return (dB > 0.0f ? "+" : "") + juce::String (dB, 1) + " dB"; }

juce::Colour gainChangeColour (float dB) { return (dB > 0.0f ? theme::meterLow : theme::meterHigh).withAlpha (0.75f); }

float thresholdTextTop (float lineY, float plotTop) noexcept
{
    // With the plot's top at 0, a line at 10 puts its text at 13, and a line at 18 puts it at 3,
    // still inside the plot.
    return lineY < plotTop + 18.0f ? lineY + 3.0f : lineY - 15.0f;
}

std::unique_ptr<ParamScene> makeLevelHistoryScene (juce::AudioProcessorValueTreeState& state,
                                                   LevelHistoryOptions options)
{
    using plugins::ui::History;
    // Shared ownership keeps the ring alive for as long as either function that captures it
    // exists.
    auto history = std::make_shared<History>();
    auto* threshold = options.thresholdId.isEmpty() ? nullptr : state.getParameter (options.thresholdId);
    auto* amount = options.amountId.isEmpty() ? nullptr : state.getParameter (options.amountId);

    ParamScene::Config config;
    // The threshold wins when both parameters exist; with neither, the axis is null and the hint
    // stays unset.
    auto* dragged = threshold != nullptr ? threshold : amount;
    config.axesAt = [dragged] (juce::Point<float>) { return ParamScene::Axes { nullptr, dragged }; };

    if (threshold != nullptr)
        config.hint = juce::translate ("Drag up or down: ") + options.thresholdLabel;
    else if (amount != nullptr)
        config.hint = juce::translate ("Drag up or down: amount");

    config.tick = [history, level = options.levelDb, change = options.gainChangeDb]
    { history->add (level ? level() : -100.0f, change ? change() : 0.0f); };

    config.draw = [history, threshold, floorDb = options.floorDb,
                   caption = options.thresholdLabel] (juce::Graphics& g, juce::Rectangle<float> area, double)
    {
        const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight(), bottom = y + h;
        // Dividing by the gaps between entries, not by their number, lands the last one exactly on
        // the right edge.
        const auto step = w / (float)(plugins::ui::length - 1);
        // 0 dB maps to the top and floorDb to the bottom: with -60, a level of -15 gives 1 - 0.25
        // = 0.75 of the height. floorDb must be negative, since it is the divisor and sets the
        // direction.
        const auto yOf = [&] (float v) { return bottom - h * juce::jlimit (0.0f, 1.0f, 1.0f - v / floorDb); };

        g.setColour (theme::gridBeat);
        for (int j = 1; j <= 9; ++j)
            g.fillRect (x + (float)j * w / 10.0f, y, 1.0f, h);
        for (int k = 1; k <= 5; ++k)
            g.fillRect (x, y + (float)k * h / 6.0f, w, 1.0f);

        juce::Path level;
        level.startNewSubPath (x, bottom);
        for (size_t i = 0; i < plugins::ui::length; ++i)
            level.lineTo (x + (float)i * step, yOf (history->levelAt (i)));
        level.lineTo (x + w, bottom);
        level.closeSubPath();
        g.setColour (theme::accent.withAlpha (0.45f));
        g.fillPath (level);

        // Boosts and cuts both grow downwards by their absolute size, reaching 60 % of the height
        // at 24 dB; 6 dB takes 15 %.
        juce::Path change;
        change.startNewSubPath (x, y);
        for (size_t i = 0; i < plugins::ui::length; ++i)
            change.lineTo (x + (float)i * step,
                           y + 0.6f * h * std::min (std::abs (history->gainChangeAt (i)) / 24.0f, 1.0f));
        change.lineTo (x + w, y);
        change.closeSubPath();
        // The latest entry alone picks the colour of the whole area, so older changes of the
        // opposite sign are tinted with it.
        const auto newest = history->gainChangeAt (plugins::ui::length - 1);
        g.setColour (plugins::ui::gainChangeColour (newest));
        g.fillPath (change);

        label (g, plugins::ui::gainChangeText (newest), { x + 4.0f, y, std::max (w - 8.0f, 0.0f), 14.0f },
               juce::Justification::centredRight, theme::textPrimary);

        if (threshold != nullptr)
        {
            // getValue is normalised to 0..1, so it is converted to dB before it can be placed on
            // the level scale.
            const auto v = threshold->convertFrom0to1 (threshold->getValue());
            const auto yT = yOf (v);
            g.setColour (theme::solo);
            g.fillRect (x, yT - 1.0f, w, 2.0f);
            label (g, caption + "  " + juce::String (v, 1) + " dB",
                   { x + 44.0f, plugins::ui::thresholdTextTop (yT, y), 220.0f, 13.0f },
                   juce::Justification::centredLeft, theme::solo);
        }

        label (g, "0 dB", { x, y, w, 12.0f }, juce::Justification::topLeft, theme::textSecondary);
        label (g, juce::String (juce::roundToInt (floorDb)) + " dB", { x, bottom - 12.0f, w, 12.0f },
               juce::Justification::bottomLeft, theme::textSecondary);
    };

    return std::make_unique<ParamScene> (std::move (config));
}

} // namespace nq::plugins::ui
