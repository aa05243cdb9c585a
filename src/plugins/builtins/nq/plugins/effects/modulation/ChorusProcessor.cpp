/*
 * Supplies the identity, parameters and panel of a chorus, while the base class does the audio
 * work. The constructor passes the base a phase of 0.25 and three voices. info and createLayout
 * are static because their results are base constructor arguments, needed before the object
 * exists.
 */
#include "nq/plugins/effects/modulation/ChorusProcessor.h"

#include "nq/plugins/effects/ParameterBuilders.h"

namespace nq::plugins
{

InternalPlugin::Info ChorusProcessor::info()
{
    return { "NQ Chorus", "Modulation", 0x4E510011, false, false, 1, false };
}

juce::AudioProcessorValueTreeState::ParameterLayout ChorusProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The ids are shared with describePanel, whose knobs find their parameters by these strings,
    // so a rename has to be made in both.
    layout.add (floatParameter ("rate", juce::translate ("Rate"), 0.05f, 10.0f, 0.01f, 0.4f, 0.8f, "Hz"),
                floatParameter ("depth", juce::translate ("Depth"), 0.0f, 100.0f, 1.0f, 1.0f, 40.0f, "%"),
                floatParameter ("delay", juce::translate ("Delay"), 5.0f, 30.0f, 0.1f, 1.0f, 12.0f, "ms"),
                floatParameter ("width", juce::translate ("Width"), 0.0f, 100.0f, 1.0f, 1.0f, 100.0f, "%"),
                floatParameter ("mix", juce::translate ("Mix"), 0.0f, 100.0f, 1.0f, 1.0f, 50.0f, "%"));
    return layout;
}

// The right channel a quarter cycle apart at full width, three voices.
ChorusProcessor::ChorusProcessor() : ModulatedDelayProcessor (info(), createLayout(), 0.25f, 3) {}

ui::PanelDescription ChorusProcessor::describePanel()
{
    ui::Section main {
        juce::translate ("Chorus"),
        { ui::knobWithTooltip ("rate", "Speed of the wavering"),
          ui::knobWithTooltip ("depth", "How far the copies drift in pitch: low = subtle thickening, high = seasick"),
          ui::knobWithTooltip ("delay", "Distance of the copies from the original: short = tight, long = roomy") }
    };
    // The section holds only rate, depth and delay; controls.panel takes it over and builds the
    // full description.
    return controls.panel (*this, "Delay time", std::move (main), "Left and right waver out of step: wider");
}

} // namespace nq::plugins
