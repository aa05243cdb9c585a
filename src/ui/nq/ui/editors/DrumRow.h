#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace nq::ui
{
/** One instrument row of the drum editor, shared by its name column and its hit grid. */
struct DrumRow
{
    int note = 36;
    juce::String name;
    juce::String group; // a change between neighbouring rows draws a separator
    bool inMap = true; // false for a note of the clip that the drum map does not name
    juce::String sampleName; // the one-shot sample a sampler track plays on the note; empty for none
};

/** Pixel height of every drum row. */
inline constexpr int drumRowHeight = 22;

/** The row under a y (0 at the top of the first row): y / 22 truncated toward zero, so the 21 px
    just above the first row still count as row 0; none above that or past the last row. */
inline std::optional<int> drumRowAt (int y, int numRows)
{
    if (y < -(drumRowHeight - 1))
        return std::nullopt;
    const int row = y / drumRowHeight;
    if (row >= numRows)
        return std::nullopt;
    return row;
}
} // namespace nq::ui
