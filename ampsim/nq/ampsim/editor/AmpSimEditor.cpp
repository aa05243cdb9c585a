#include "nq/ampsim/editor/AmpSimEditor.h"

#include "nq/ampsim/AmpSimProcessor.h"

namespace nq::ampsim
{
namespace
{
constexpr int rowHeight = 56;
} // namespace

AmpSimEditor::AmpSimEditor (AmpSimProcessor& processor)
    : ProductEditor (processor), rig (processor), row (*processor.getChain())
{
    // The device row and its panel take the place of the list of every parameter.
    getGenericEditor().setVisible (false);
    addAndMakeVisible (row);
    addAndMakeVisible (panelViewport);
    getStartCard().getCard().toFront (false);

    auto& chain = *processor.getChain();
    chain.onSelectionChanged = [this]
    {
        row.showSelection();
        showSelectedModule();
    };
    chain.onRoutingChanged = [this]
    { row.refresh(); };
    showSelectedModule();
    setSize (960, 560);
}

AmpSimEditor::~AmpSimEditor()
{
    auto& chain = *rig.getChain();
    chain.onSelectionChanged = nullptr;
    chain.onRoutingChanged = nullptr;
    panelViewport.setViewedComponent (nullptr, false);
}

void AmpSimEditor::showSelectedModule()
{
    panelViewport.setViewedComponent (nullptr, false);
    panel.reset();
    auto* module = rig.getChain()->findModule (rig.getChain()->getSelectedModuleId());
    if (module == nullptr)
        return;
    panel = std::make_unique<plugins::ui::PanelView> (rig.getParameterState(), module->describe());
    panel->setSize (std::max (panel->getPreferredWidth(), 1), std::max (panel->getPreferredHeight(), 1));
    panelViewport.setViewedComponent (panel.get(), false);
}

void AmpSimEditor::resized()
{
    ProductEditor::resized();
    auto area = getGenericEditor().getBounds();
    row.setBounds (area.removeFromTop (rowHeight));
    panelViewport.setBounds (area);
}
} // namespace nq::ampsim
