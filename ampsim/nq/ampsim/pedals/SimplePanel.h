#pragma once

#include "nq/ampsim/ModuleInfo.h"

#include "nq/plugins/ui/PanelDescription.h"

#include <initializer_list>

namespace nq::ampsim
{
/** A panel titled with the module's name holding one section of parameter controls, in order. */
inline plugins::ui::PanelDescription simplePanel (const ModuleInfo& info, std::initializer_list<juce::String> names)
{
    plugins::ui::PanelDescription panel;
    panel.title = info.name;
    plugins::ui::Section section;
    section.title = info.name;
    for (const auto& name : names)
        section.controls.push_back (plugins::ui::knob (parameterId (info.id, name)));
    panel.sections.push_back (std::move (section));
    return panel;
}
} // namespace nq::ampsim
