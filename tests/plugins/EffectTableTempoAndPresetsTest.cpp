/*
 * Runs the effects of effectRows() through two checks: their shipped presets must name real
 * parameters with values that fit, and they must play at several tempos and with none. The tempo
 * check first renders with neutral settings and compares with the delayed input, then renders at
 * the defaults and compares two fresh instances. Tempo reaches a plugin through the play head,
 * which is set before prepare and taken away once rendering is done.
 */
#include "EffectRows.h"

#include "nq/plugins/presets/BuiltInPresets.h"

#include <gtest/gtest.h>

#include <optional>

using namespace nq::test::effects;

TEST (EffectTablePresets, EveryShippedPresetNamesExistingParametersWithValuesInRange)
{
    for (const auto& row : effectRows())
    {
        SCOPED_TRACE (row.name);
        auto plugin = create (row.uniqueId);
        ASSERT_NE (plugin, nullptr);

        for (const auto& preset : nq::plugins::presets::builtInPresetsFor (row.name))
            for (const auto& [id, value] : preset.values)
            {
                SCOPED_TRACE (preset.name + ": " + id);
                auto* parameter = plugin->getParameterState().getParameter (id);
                ASSERT_NE (parameter, nullptr);
                const auto& range = parameter->getNormalisableRange();
                EXPECT_GE (value, range.start);
                EXPECT_LE (value, range.end);
                // Converting to 0 to 1 and back snaps a value to the parameter's step, so a preset
                // value between two steps comes back changed and fails.
                EXPECT_NEAR (parameter->convertFrom0to1 (parameter->convertTo0to1 (value)), value, 1.0e-3f)
                    << "lands on its step";
            }
    }
}

TEST (EffectTableTempo, EveryEffectPlaysAtNinetyOneTwentyAndOneEightyBpmAndWithoutATempo)
{
    const std::optional<double> tempos[] = { std::nullopt, 90.0, 120.0, 180.0 };

    for (const auto& row : effectRows())
        for (const auto& bpm : tempos)
        {
            SCOPED_TRACE (juce::String (row.name) + " at " + juce::String (bpm.value_or (0.0)));
            FixedTempoHead head (bpm);

            // Neutral settings stay the input, delayed by the latency, whatever the tempo.
            auto neutral = create (row.uniqueId);
            ASSERT_NE (neutral, nullptr);
            neutral->setPlayHead (&head);
            // Neutral settings go in before prepare, so that the latency read below already
            // belongs to them.
            row.makeNeutral (*neutral);
            prepare (*neutral, 48000.0, 256);
            const auto in = noise (neutral->getTotalNumInputChannels(), 4096, 0.5f, 71);
            auto out = in;
            runInBlocks (*neutral, out, 256);
            if (!sumsToAllPass (row.uniqueId))
            {
                const auto latency = neutral->getLatencySamples();
                auto worst = 0.0f;
                // Starting at the latency or later keeps i - latency from going negative: with 240
                // samples, output 240 is compared with input 0. The gain row starts at 960
                // instead, its settling time.
                for (int c = 0; c < 2; ++c)
                    for (int i = juce::jmax (latency, row.settleSamples); i < out.getNumSamples(); ++i)
                        worst = juce::jmax (worst, std::abs (out.getSample (c, i) - in.getSample (c, i - latency)));
                EXPECT_LE (worst, row.neutralTolerance);
            }

            // At its defaults the same tempo gives the same finite sound every time.
            std::vector<juce::AudioBuffer<float>> renders;
            for (int take = 0; take < 2; ++take)
            {
                // A new instance for each take, so no state inside the first plugin can carry over
                // into the second render.
                auto plugin = create (row.uniqueId);
                plugin->setPlayHead (&head);
                prepare (*plugin, 48000.0, 256);
                renders.push_back (in);
                runInBlocks (*plugin, renders.back(), 256);
                plugin->setPlayHead (nullptr);
            }
            EXPECT_TRUE (allFinite (renders[0]));
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < in.getNumSamples(); ++i)
                    ASSERT_EQ (renders[0].getSample (c, i), renders[1].getSample (c, i)) << c << " " << i;
            neutral->setPlayHead (nullptr);
        }
}
