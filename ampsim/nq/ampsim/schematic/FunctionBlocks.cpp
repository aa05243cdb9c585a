/*
 * Turns the front panel of a device into a description that the circuit views can show, with an
 * input terminal, one block per panel section and an output terminal. The panel supplies sections
 * and texts, the parameter state supplies the values, and both are read once, so the result is a
 * snapshot that does not follow later changes.
 */
#include "nq/ampsim/schematic/FunctionBlocks.h"

#include "nq/ampsim/Module.h"

namespace nq::ampsim
{
schematic::Description describeAsBlocks (Module& module, juce::AudioProcessorValueTreeState& state)
{
    using schematic::Section;
    schematic::Description d;
    const auto name = module.getInfo().name;
    d.title = name;
    d.subtitle = juce::translate ("Digital effect: function blocks, no circuit model");
    d.electrical = false;
    // Both terminals are added whatever the panel holds, so a panel without usable controls still
    // gives an input and an output.
    d.sections.push_back ({ "in", Section::Type::terminal, juce::translate ("Input"), {}, {} });

    const auto panel = module.describe();
    int counter = 0;
    for (const auto& panelSection : panel.sections)
    {
        // Every panel section takes a number, a dropped one too.
        Section block { "block" + juce::String (counter++),
                        Section::Type::block,
                        panelSection.title.isNotEmpty() ? panelSection.title : name,
                        juce::translate ("computed digitally"),
                        {} };
        for (const auto& control : panelSection.controls)
        {
            if (control.kind != plugins::ui::Control::parameter)
                continue;
            auto* parameter = state.getParameter (control.parameterId);
            // Controls whose id is unknown to the parameter state are skipped.
            if (parameter == nullptr)
                continue;
            schematic::Component part;
            part.id = control.parameterId;
            part.section = block.id;
            part.name = control.text.isNotEmpty() ? control.text : parameter->getName (40);
            part.role = juce::translate ("Control on the front panel");
            part.help = control.tooltip.isNotEmpty()
                            ? control.tooltip
                            : juce::translate ("A control of this effect. Change it on the front panel.");
            part.note = juce::translate ("Not a part: this effect is computed digitally, without an electrical model.");
            part.kind = schematic::Kind::setting;
            part.place = schematic::Place::none;
            part.editable = false;
            const auto label = parameter->getLabel();
            // The current text becomes the only choice. value keeps its default of 0, which is the
            // index of this choice, so the views show the text itself. The details and warnings
            // get one entry each to stay in step with the choices.
            part.choices.add (parameter->getCurrentValueAsText() + (label.isNotEmpty() ? " " + label : juce::String()));
            part.choiceDetails.add ({});
            part.choiceWarnings.add ({});
            // The index is the size before the push, so this line has to come first.
            block.components.push_back ((int)d.components.size());
            d.components.push_back (std::move (part));
        }
        if (!block.components.empty())
            d.sections.push_back (std::move (block));
    }
    d.sections.push_back ({ "out", Section::Type::terminal, juce::translate ("Output"), {}, {} });
    return d;
}
} // namespace nq::ampsim
