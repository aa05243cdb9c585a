#include "nq/ampsim/schematic/CircuitView.h"

#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/EditableCircuit.h"

#include "nq/plugins/ui/Theme.h"

namespace nq::ampsim
{
CircuitView::CircuitView (AmpSimProcessor& processor, const juce::String& id) : moduleId (id)
{
    if (auto* circuit = processor.getEditableCircuit (id))
        description = circuit->describeCircuit();
    if (description.title.isEmpty())
        if (auto* module = processor.getChain()->findModule (id))
            description.title = module->getInfo().name;
}

void CircuitView::paint (juce::Graphics& g)
{
    g.fillAll (plugins::ui::theme::backgroundInput);
    g.setColour (plugins::ui::theme::textPrimary);
    g.setFont (16.0f);
    g.drawText (description.title, getLocalBounds().reduced (16), juce::Justification::centredTop);
}
} // namespace nq::ampsim
