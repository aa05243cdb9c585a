#include "nq/ampsim/schematic/CircuitBuilderView.h"

#include "nq/plugins/ui/Theme.h"

namespace nq::ampsim
{
CircuitBuilderView::CircuitBuilderView (AmpSimProcessor&, std::unique_ptr<BuilderDomain> d, const plugins::ui::AssetLibrary&)
    : domain (std::move (d)), closeButton (TRANS ("Back to the rig"))
{
    jassert (domain != nullptr);
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);
}

void CircuitBuilderView::paint (juce::Graphics& g)
{
    g.fillAll (plugins::ui::theme::backgroundInput);
    g.setColour (plugins::ui::theme::textPrimary);
    g.setFont (16.0f);
    g.drawText (domain->getTitle(), getLocalBounds().reduced (16), juce::Justification::centredTop);
}

void CircuitBuilderView::resized()
{
    closeButton.setBounds (12, 8, 140, 28);
}
} // namespace nq::ampsim
