#pragma once

#include "nq/ampsim/editor/ChainRow.h"

#include "nq/plugins/ui/PanelView.h"
#include "nq/products/ProductEditor.h"

#include <memory>

namespace nq::ampsim
{
class AmpSimProcessor;

/**
    Brasko's window: the product window with the rig's device row and the panel of the selected
    device in place of the list of every parameter. The panel is built again whenever the selection
    changes, the row whenever the routing does.
*/
class AmpSimEditor : public products::ProductEditor
{
public:
    explicit AmpSimEditor (AmpSimProcessor& processor);
    ~AmpSimEditor() override;

    ChainRow& getChainRow() noexcept { return row; }
    /** The panel of the selected device; null when it has none. */
    plugins::ui::PanelView* getModulePanel() const noexcept { return panel.get(); }

    void resized() override;

private:
    void showSelectedModule();

    AmpSimProcessor& rig;
    ChainRow row;
    juce::Viewport panelViewport;
    std::unique_ptr<plugins::ui::PanelView> panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmpSimEditor)
};
} // namespace nq::ampsim
