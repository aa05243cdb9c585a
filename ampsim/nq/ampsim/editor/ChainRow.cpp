/*
 * Builds one button per device from the chain model and passes clicks back to it by item id. The
 * model holds the selection; the buttons just mirror it, through a full rebuild or a cheaper state
 * update.
 */
#include "nq/ampsim/editor/ChainRow.h"

namespace nq::ampsim
{
ChainRow::ChainRow (plugins::ui::ChainModel& chainModel) : model (chainModel)
{
    refresh();
}

void ChainRow::refresh()
{
    tiles.clear();
    for (const auto& item : model.getChainItems())
    {
        if (item.slot)
            continue;
        auto tile = std::make_unique<juce::TextButton> (item.name);
        tile->setComponentID (item.id);
        tile->setTooltip (item.description);
        tile->setClickingTogglesState (false);
        tile->setToggleState (item.selected, juce::dontSendNotification);
        // The id is copied because the item list is gone once the loop ends.
        tile->onClick = [this, id = item.id]
        { model.selectChainItem (id); };
        addAndMakeVisible (*tile);
        tiles.push_back (std::move (tile));
    }
    resized();
}

void ChainRow::showSelection()
{
    for (const auto& item : model.getChainItems())
        for (auto& tile : tiles)
            if (tile->getComponentID() == item.id)
                tile->setToggleState (item.selected, juce::dontSendNotification);
}

void ChainRow::resized()
{
    if (tiles.empty())
        return;
    auto area = getLocalBounds().reduced (4);
    // Seven tiles in a 708 pixel row get 700 / 7 = 100 each, 96 after the inset.
    const auto width = std::max (1, area.getWidth() / (int)tiles.size());
    for (auto& tile : tiles)
        tile->setBounds (area.removeFromLeft (width).reduced (2));
}
} // namespace nq::ampsim
