/*
 * Applies ten gain bands to one or two channels in place. A band's index serves as its table
 * position, its filter number and its knob's place on the panel, so all the loops here must run in
 * the same order. Gains are read from the parameters at the start of each block, before filtering.
 */
#include "nq/ampsim/pedals/GraphicEqModule.h"

#include <span>

namespace nq::ampsim
{
namespace
{
// Band 0 is "band1". The parameter list and the panel both build ids here, so a knob finds its
// parameter.
juce::String bandName (size_t band) { return "band" + juce::String ((int)band + 1); }

// Rounds to whole units: a centre of 500 reads "500 Hz", one of 2000 reads "2 kHz".
juce::String bandLabel (size_t band)
{
    const float hz = dsp::filters::GraphicEq::centreFrequency (GraphicEqModule::bandCount, band);
    return hz >= 1000.0f ? juce::String (juce::roundToInt (hz / 1000.0f)) + " kHz"
                         : juce::String (juce::roundToInt (hz)) + " Hz";
}

std::vector<plugins::ParameterSpec> bandParameters()
{
    std::vector<plugins::ParameterSpec> specs;
    for (size_t band = 0; band < GraphicEqModule::bandCount; ++band)
        specs.push_back (
            plugins::ParameterSpec::number (bandName (band), bandLabel (band), { -12.0f, 12.0f, 0.1f }, 0.0f, "dB"));
    return specs;
}
} // namespace

// The table takes its id from info, so info has to stay declared before parameters in the class.
GraphicEqModule::GraphicEqModule (int index)
    : info (ModuleInfo::forCopy ("eq", index, "EQ", "Graphic equaliser: ten octave bands", ModuleInfo::Type::effect,
                                 true)),
      parameters (info.id, bandParameters())
{
}

void GraphicEqModule::addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    parameters.addTo (layout);
}
void GraphicEqModule::attach (juce::AudioProcessorValueTreeState& state) { parameters.attach (state); }

void GraphicEqModule::prepare (double sampleRate, int) { eq.prepare (sampleRate, bandCount); }

void GraphicEqModule::reset() { eq.reset(); }

void GraphicEqModule::process (juce::dsp::AudioBlock<float> block) noexcept
{
    const auto channels = block.getNumChannels();
    if (channels == 0)
        return;
    // Setting every gain per block makes a knob move take effect from the next block on.
    for (size_t band = 0; band < bandCount; ++band)
        eq.setGainDb (band, parameters.get (band));

    const auto n = block.getNumSamples();
    const std::span<float> left (block.getChannelPointer (0), n);
    // A mono block passes an empty right span instead of the left one again, which would have the
    // same samples filtered twice. Channels past the second are left untouched.
    const std::span<float> right =
        channels > 1 ? std::span<float> (block.getChannelPointer (1), n) : std::span<float>();
    eq.process (left, right);
}

plugins::ui::PanelDescription GraphicEqModule::describe()
{
    plugins::ui::PanelDescription panel;
    panel.title = info.name;
    plugins::ui::Section section;
    section.title = info.name;
    for (size_t band = 0; band < bandCount; ++band)
        section.controls.push_back (plugins::ui::knob (parameterId (info.id, bandName (band))));
    panel.sections.push_back (std::move (section));
    return panel;
}
} // namespace nq::ampsim
