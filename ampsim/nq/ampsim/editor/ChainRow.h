#pragma once

#include "nq/products/ui/ChainModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace nq::ampsim
{
/** The rig's devices left to right as tiles; a click selects one. Insertion slots are left out. */
class ChainRow : public juce::Component
{
public:
    explicit ChainRow (plugins::ui::ChainModel& model);

    /** Reads the model's items again. */
    void refresh();
    /** Marks the selected tile; the tiles stay, so a tile may call this from its own click. */
    void showSelection();

    int getNumTiles() const noexcept { return (int)tiles.size(); }
    juce::TextButton* getTile (int index) const { return tiles.at ((size_t)index).get(); }

    void resized() override;

private:
    plugins::ui::ChainModel& model;
    std::vector<std::unique_ptr<juce::TextButton>> tiles;
};
} // namespace nq::ampsim
