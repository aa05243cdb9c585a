/*
 * Checks preset values against the parameters of live processors: the id must exist, the value
 * must lie in the range and it must survive the parameter's own rounding. The preset strings are
 * held here and not read from the built-in preset table, so a preset changed there has to be
 * changed here as well. A second test fixes the range of the graphic equalisers' bands.
 */
#include "EffectTesting.h"

#include "nq/plugins/effects/filters/GraphicEqProcessor.h"

#include <gtest/gtest.h>

using namespace nq::test::effects;

namespace
{

/** The factory presets these plug-ins ship, as "id=value" lists: every id must exist with every value in range. */
struct PresetsOf
{
    juce::int32 uniqueId;
    std::vector<const char*> presets;
};

// The ids are those of NQ Gain, NQ Compressor, NQ Tube Compressor and NQ Clipper. Pairs are
// separated by one space, with no space around the equals sign, because the test splits on exactly
// those characters.
const PresetsOf shipped[] = {
    { 0x4E510001, { "gain=-6", "gain=-12", "gain=6" } },
    { 0x4E510003,
      { "threshold=-22 ratio=3 attack=8 release=120 knee=10 automakeup=1",
        "threshold=-26 ratio=5 attack=3 release=80 knee=6 automakeup=1",
        "threshold=-16 ratio=2 attack=30 release=150 knee=8 schighpass=90 makeup=2",
        "threshold=-18 ratio=4 attack=25 release=90 knee=3 makeup=3",
        "threshold=-14 ratio=4 attack=15 release=60 knee=2 makeup=2",
        "threshold=-20 ratio=4 attack=20 release=180 knee=8 automakeup=1",
        "threshold=-20 ratio=2.5 attack=15 release=200 knee=12 automakeup=1",
        "threshold=-35 ratio=12 attack=1 release=60 knee=0 makeup=10 mix=35",
        "threshold=-12 ratio=1.5 attack=30 release=250 knee=12 schighpass=80 makeup=1",
        "threshold=-8 ratio=10 attack=0.5 release=50 knee=0 lookahead=3" } },
    { 0x4E51000A,
      { "threshold=-20 ratio=3 attack=12 release=300 drive=6 character=-30 output=3",
        "threshold=-18 ratio=4 attack=25 release=350 drive=9 character=-50 output=3",
        "threshold=-16 ratio=2.5 attack=30 release=200 drive=10 character=30 schighpass=100 output=2",
        "threshold=-24 ratio=5 attack=8 release=500 drive=8 character=10 output=5",
        "threshold=-12 ratio=1.5 attack=40 release=400 drive=3 character=-20 schighpass=80 output=1",
        "threshold=-30 ratio=8 attack=2 release=120 drive=18 character=60 output=6 mix=40" } },
    { 0x4E510009,
      { "input=4 ceiling=-1 softness=0", "input=4 ceiling=-1 softness=50", "input=6 ceiling=-3 softness=20 output=2",
        "input=2 ceiling=-0.5 softness=35 oversampling=3", "input=12 ceiling=-2 softness=70 output=-2" } },
};

} // namespace

TEST (PresetLayout, EveryShippedPresetIdExistsWithItsValueInRange)
{
    for (const auto& plugin : shipped)
    {
        auto instance = create (plugin.uniqueId);
        ASSERT_NE (instance, nullptr);
        SCOPED_TRACE (instance->getName());

        for (const auto* preset : plugin.presets)
            for (const auto& pair : juce::StringArray::fromTokens (preset, " ", ""))
            {
                // "gain=-6" splits into the id "gain" and the value -6. Text that is no number
                // would read as 0, so a typing error in a value can pass as 0 where the range
                // includes it.
                const auto id = pair.upToFirstOccurrenceOf ("=", false, false);
                const auto value = pair.fromFirstOccurrenceOf ("=", false, false).getFloatValue();
                auto* parameter = instance->getParameterState().getParameter (id);
                // An unknown id yields null, which must stop the test before the range is read.
                ASSERT_NE (parameter, nullptr) << id;
                const auto& range = parameter->getNormalisableRange();
                EXPECT_GE (value, range.start) << id;
                EXPECT_LE (value, range.end) << id;
                // Both conversions snap to the parameter's step, so a value between two steps
                // comes back changed. With a step of 1, for example, a ratio of 2.5 would return
                // as 2 or 3 and fail.
                EXPECT_NEAR (parameter->convertFrom0to1 (parameter->convertTo0to1 (value)), value, 1.0e-3f)
                    << id << " lands on its step";
            }
    }
}

TEST (PresetLayout, GraphicCurvesReachEveryBandWithinTwelveDecibels)
{
    // The elements are spelled as std::size_t so that the list has the type the constructor call
    // passes on.
    for (const std::size_t bands : { std::size_t { 10 }, std::size_t { 30 } })
    {
        nq::plugins::GraphicEqProcessor eq (bands);
        for (std::size_t i = 0; i < bands; ++i)
        {
            // Band ids count from 1 while i counts from 0, so the 30-band run goes from "band1" to
            // "band30".
            const auto& range =
                parameterOf (eq, "band" + juce::String (static_cast<int> (i) + 1)).getNormalisableRange();
            EXPECT_EQ (range.start, -12.0f);
            EXPECT_EQ (range.end, 12.0f);
        }
    }
}
