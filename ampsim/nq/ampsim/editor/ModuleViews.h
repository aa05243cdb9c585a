#pragma once

#include "nq/ampsim/Module.h"

#include "nq/plugins/ui/PanelDescription.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace nq::ampsim
{
/** Gives the sections of a module's panel that show a view of their own that view: the amplifier's
    tone curve and the cabinet's stage, each its panel's first section. The modules describe those
    sections as data only, so no audio module compiles a view. Message thread. */
void addModuleViews (Module& module, plugins::ui::PanelDescription& panel, juce::AudioProcessorValueTreeState& tree);

/** The cabinet seen from above: the cabinet and its two microphones, dragged by axis and distance. */
std::unique_ptr<juce::Component> makeStage (juce::AudioProcessorValueTreeState& tree, const juce::String& moduleId);
} // namespace nq::ampsim
