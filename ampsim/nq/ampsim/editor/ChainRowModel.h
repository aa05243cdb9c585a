#pragma once

#include "nq/plugins/ui/ChainModel.h"

#include <functional>

namespace nq::ampsim
{
/** Draws a module's thumbnail into an area; the editor's, so the rig chain carries no painter. */
using ModuleIconPainter = std::function<void (const juce::String& moduleId, juce::Graphics&, juce::Rectangle<float>)>;

/**
    The editor's row over the rig chain: the chain's tiles and edits unchanged, every device tile
    drawn with the editor's icon. It outlives the row it feeds (both belong to the editor), so a
    tile's painter never outlives the editor. Message thread.
*/
class ChainRowModel final : public plugins::ui::ChainModel
{
public:
    ChainRowModel (plugins::ui::ChainModel& chain, ModuleIconPainter paintIcon);

    std::vector<plugins::ui::ChainItem> getChainItems() const override;
    std::vector<plugins::ui::ChainOption> getChainOptions (const juce::String& slotId) const override;
    void addChainItem (const juce::String& slotId, const juce::String& moduleId) override;
    void removeChainItem (const juce::String& moduleId) override;
    void moveChainItem (const juce::String& moduleId, int index) override;
    void selectChainItem (const juce::String& moduleId) override;

private:
    plugins::ui::ChainModel& chain;
    ModuleIconPainter paintIcon;
};
} // namespace nq::ampsim
