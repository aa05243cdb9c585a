#pragma once

#include "nq/ui/editors/DrumRow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace nq::ui
{
/** The drum editor's column of instrument names beside the hit grid, one 22 px row each with the
    note's name at the right; a click plays the row's instrument through `onNameClicked`.
    Message thread. */
class DrumNames
    : public juce::Component
    , public juce::SettableTooltipClient
{
public:
    static constexpr int columnWidth = 170;

    std::function<void (int note)> onNameClicked;

    /** Also sizes the column to the rows (at least one row high). */
    void setRows (std::vector<DrumRow> newRows);
    const std::vector<DrumRow>& getRows() const noexcept { return rows; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    std::vector<DrumRow> rows;
};
} // namespace nq::ui
