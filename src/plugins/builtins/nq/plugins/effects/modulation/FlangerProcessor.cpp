/*
 * Sets up the shared modulated delay as a flanger: a single voice, a phase of 0.5 and a feedback
 * parameter. Its own code covers identity, parameters and panel; preparing and processing stay in
 * the base class.
 */
#include "nq/plugins/effects/modulation/FlangerProcessor.h"

#include "nq/plugins/effects/ParameterBuilders.h"

namespace nq::plugins
{

InternalPlugin::Info FlangerProcessor::info()
{
    return { "NQ Flanger", "Modulation", 0x4E510012, false, false, 1, false };
}

juce::AudioProcessorValueTreeState::ParameterLayout FlangerProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The delay range reaches down to 0.3 ms and ends at 10 ms. Feedback takes both signs and
    // stops at 95 percent, short of the full feedback at which a loop no longer dies away.
    layout.add (floatParameter ("rate", juce::translate ("Rate"), 0.05f, 10.0f, 0.01f, 0.4f, 0.3f, "Hz"),
                floatParameter ("depth", juce::translate ("Depth"), 0.0f, 100.0f, 1.0f, 1.0f, 70.0f, "%"),
                floatParameter ("delay", juce::translate ("Delay"), 0.3f, 10.0f, 0.01f, 0.5f, 2.5f, "ms"),
                floatParameter ("feedback", juce::translate ("Feedback"), -95.0f, 95.0f, 1.0f, 1.0f, 50.0f, "%"),
                floatParameter ("width", juce::translate ("Width"), 0.0f, 100.0f, 1.0f, 1.0f, 50.0f, "%"),
                percentParameter ("mix", juce::translate ("Mix"), 50.0f, 100.0f));
    return layout;
}

// The right channel half a cycle apart at full width, one voice.
FlangerProcessor::FlangerProcessor() : ModulatedDelayProcessor (info(), createLayout(), 0.5f, 1) {}

ui::PanelDescription FlangerProcessor::describePanel()
{
    ui::Section main {
        juce::translate ("Flanger"),
        { ui::knobWithTooltip ("rate", "Speed of the sweep"),
          ui::knobWithTooltip ("depth", "How far the notches travel through the spectrum"),
          ui::knobWithTooltip ("delay", "Position of the notches: short = bright and metallic, long = deep"),
          ui::knobWithTooltip ("feedback", "Sharpens the notches into a jet sound. Negative values sound hollow") }
    };
    // main is moved from here and must not be used afterwards. It has no knobs for width and mix,
    // though both are in the layout.
    return controls.panel (*this, "Delay time", std::move (main), "Left and right sweep out of step: wider");
}

} // namespace nq::plugins
