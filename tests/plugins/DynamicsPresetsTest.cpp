/*
 * Looks up the built-in presets of five effects by plugin name and checks that their values belong
 * to existing parameters and lie within the parameters' ranges.
 */
#include "EffectTesting.h"

#include "nq/plugins/presets/BuiltInPresets.h"

#include <gtest/gtest.h>

using namespace nq::test::effects;

TEST (DynamicsPresets, EveryShippedPresetSetsExistingParametersWithinTheirRanges)
{
    for (const auto id : { 0x4E510002, 0x4E51000B, 0x4E510004, 0x4E51000C, 0x4E510008 })
    {
        auto plugin = create (id);
        ASSERT_NE (plugin, nullptr);
        SCOPED_TRACE (plugin->getName());

        const auto presets = nq::plugins::presets::builtInPresetsFor (plugin->getName());
        // Without this check an effect whose name finds no presets would pass, as the loops below
        // would have nothing to visit.
        EXPECT_FALSE (presets.empty());
        for (const auto& preset : presets)
            for (const auto& [parameterId, value] : preset.values)
            {
                auto* parameter = plugin->getParameterState().getParameter (parameterId);
                ASSERT_NE (parameter, nullptr) << preset.name << ": " << parameterId;
                // Preset values are in plain units, so they are compared with the range's ends and
                // not with 0 to 1.
                const auto& range = parameter->getNormalisableRange();
                EXPECT_GE (value, range.start) << preset.name << ": " << parameterId;
                EXPECT_LE (value, range.end) << preset.name << ": " << parameterId;
            }
    }
}
