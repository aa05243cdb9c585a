/*
 * Wraps another chain model and forwards queries and edits to it, replacing just the icon painter
 * of the device items on their way out.
 */
#include "nq/ampsim/editor/ChainRowModel.h"

namespace nq::ampsim
{
ChainRowModel::ChainRowModel (plugins::ui::ChainModel& c, ModuleIconPainter painter)
    : chain (c), paintIcon (std::move (painter))
{
}

std::vector<plugins::ui::ChainItem> ChainRowModel::getChainItems() const
{
    // This is a copy, so the wrapped chain's items keep their own painters. The lambdas hold this
    // object and must not be called after it is gone. With an empty paintIcon the items pass
    // through as they came.
    auto items = chain.getChainItems();
    if (paintIcon != nullptr)
        for (auto& item : items)
            if (!item.slot)
                item.paintIcon = [this, id = item.id] (juce::Graphics& g, juce::Rectangle<float> area)
                { paintIcon (id, g, area); };
    return items;
}

std::vector<plugins::ui::ChainOption> ChainRowModel::getChainOptions (const juce::String& slotId) const
{
    return chain.getChainOptions (slotId);
}

void ChainRowModel::addChainItem (const juce::String& slotId, const juce::String& moduleId)
{
    chain.addChainItem (slotId, moduleId);
}

void ChainRowModel::removeChainItem (const juce::String& moduleId) { chain.removeChainItem (moduleId); }
void ChainRowModel::moveChainItem (const juce::String& moduleId, int index) { chain.moveChainItem (moduleId, index); }
void ChainRowModel::selectChainItem (const juce::String& moduleId) { chain.selectChainItem (moduleId); }
} // namespace nq::ampsim
