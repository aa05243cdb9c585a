#pragma once

#include "nq/plugins/ui/ParamScene.h"

#include <array>
#include <functional>
#include <memory>

namespace nq::plugins::ui
{

/** What a dynamics effect hands to its level-history scene. */
struct LevelHistoryOptions
{
    std::function<float()> levelDb; // current level, dB; empty counts as -100
    std::function<float()> gainChangeDb; // positive for a boost; empty counts as 0
    juce::String thresholdId; // threshold or ceiling parameter, dB
    juce::String thresholdLabel; // caption of its line, already translated
    juce::String amountId; // dragged when there is no threshold
    float floorDb = -60.0f; // level at the bottom of the plot
};

/** Ten seconds of level and gain change at 30 Hz, the newest at the right edge, with the threshold line. */
std::unique_ptr<ParamScene> makeLevelHistoryScene (juce::AudioProcessorValueTreeState& state,
                                                   LevelHistoryOptions options);

constexpr size_t length = 300;

/** The ring the scene's tick fills; the slot at writeIndex holds the oldest entry. */
struct History
{
    History() { levels.fill (-100.0f); }

    void add (float levelDb, float gainChangeDb) noexcept
    {
        levels[writeIndex] = levelDb;
        gainChanges[writeIndex] = gainChangeDb;
        writeIndex = (writeIndex + 1) % length;
    }

    /** Entry i in time order, 0 the oldest. */
    float levelAt (size_t i) const noexcept { return levels[(writeIndex + i) % length]; }
    float gainChangeAt (size_t i) const noexcept { return gainChanges[(writeIndex + i) % length]; }

    std::array<float, length> levels;
    std::array<float, length> gainChanges {};
    size_t writeIndex = 0;
};

/** "+2.0 dB", "-3.0 dB", "0.0 dB". */
juce::String gainChangeText (float dB);

/** Boosts in the low-meter colour, reductions (0 included) in the high-meter colour. */
juce::Colour gainChangeColour (float dB);

/** Top of the threshold text: below the line when it is within 18 px of the top, else above it. */
float thresholdTextTop (float lineY, float plotTop) noexcept;

} // namespace nq::plugins::ui
