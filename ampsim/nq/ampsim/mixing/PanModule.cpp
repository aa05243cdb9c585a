/*
 * Each block, the level and position become four target gains, and pan ramps to them while
 * rewriting the two buffers in place. The ramp holds the gains reached at the end of one block as
 * the start of the next, and prepare or reset makes the next block start directly at its target.
 */
#include "nq/ampsim/mixing/PanModule.h"

namespace nq::ampsim
{
namespace
{
std::vector<plugins::ParameterSpec> panParameters (const juce::String& name)
{
    using P = plugins::ParameterSpec;
    // Position first, then level, as the Parameter enum numbers them; pan and describe look them
    // up by those numbers.
    return { P::number ("pan", name + " " + juce::translate ("Position"), { -1.0f, 1.0f, 0.01f }, 0.0f, {}),
             P::number ("level", name + " " + juce::translate ("Level"), { -60.0f, 12.0f, 0.1f }, 0.0f, "dB") };
}
} // namespace

PanModule::PanModule (int index)
    : info (ModuleInfo::forCopy ("pan", index, "Pan", "Places a path in the stereo image", ModuleInfo::Type::routing,
                                 true)),
      parameters (info.id, panParameters (info.name))
{
}

void PanModule::addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    parameters.addTo (layout);
}
void PanModule::attach (juce::AudioProcessorValueTreeState& state) { parameters.attach (state); }

void PanModule::prepare (double, int) { ramp.rearm(); }

void PanModule::reset() { ramp.rearm(); }

void PanModule::pan (float* left, float* right, bool stereo, int numSamples) noexcept
{
    if (numSamples < 1)
        return;

    // The level has no mute here, but its lowest setting of -60 dB gives a gain of exactly zero.
    ramp.begin (PanGains::make (pathGain (parameters.get (level)), parameters.get (position), stereo), numSamples);
    for (int k = 0; k < numSamples; ++k)
    {
        const auto g = ramp.at (k);
        // Both inputs are read before either output is written, as each output may need both.
        const float l = left[k];
        const float r = stereo ? right[k] : 0.0f; // a mono path's right buffer may hold anything
        left[k] = g.leftToLeft * l + g.rightToLeft * r;
        right[k] = g.leftToRight * l + g.rightToRight * r;
    }
}

plugins::ui::PanelDescription PanModule::describe()
{
    plugins::ui::PanelDescription panel;
    panel.title = info.name;
    plugins::ui::Section section;
    section.title = juce::translate ("Pan");
    section.controls.push_back (
        plugins::ui::knobWithTooltip (parameters.idOf (position), "Position in the stereo image: left, centre, right"));
    section.controls.push_back (plugins::ui::knob (parameters.idOf (level)));
    panel.sections.push_back (std::move (section));
    return panel;
}
} // namespace nq::ampsim
