/*
 * Overwrites the first two channels with a generated signal while the switch is on, and otherwise
 * leaves the buffer as it came in. The constructor looks up the parameters by the IDs that
 * createLayout registers, and each active block copies their values into the generator, so a
 * change is heard from the next block on. prepareToPlay has to run first, because processBlock
 * does nothing until it has.
 */
#include "nq/plugins/effects/tools/TestGeneratorProcessor.h"

#include "nq/plugins/effects/DisplaySections.h"
#include "nq/plugins/effects/ParameterBuilders.h"

#include <cmath>

namespace nq::plugins
{

InternalPlugin::Info TestGeneratorProcessor::info()
{
    return { "NQ Test Generator", "Utility", 0x4E510020, false, false, 1, false };
}

juce::AudioProcessorValueTreeState::ParameterLayout TestGeneratorProcessor::createLayout()
{
    // Puts 630 Hz at the middle of the knob's travel.
    const auto frequencySkew = std::log (0.5f) / std::log (610.0f / 19980.0f);

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (switchParameter ("on", juce::translate ("On"), false),
                choiceParameter ("type", juce::translate ("Type"),
                                 { juce::translate ("Sine"), juce::translate ("White Noise"),
                                   juce::translate ("Pink Noise"), juce::translate ("Sweep") },
                                 0),
                floatParameter ("frequency", juce::translate ("Frequency"), 20.0f, 20000.0f, 1.0f, frequencySkew,
                                1000.0f, "Hz"),
                floatParameter ("level", juce::translate ("Level"), -80.0f, 0.0f, 0.1f, 1.0f, -18.0f, "dB"),
                floatParameter ("sweep", juce::translate ("Sweep Time"), 1.0f, 60.0f, 0.1f, 1.0f, 10.0f, "s"));
    return layout;
}

TestGeneratorProcessor::TestGeneratorProcessor()
    : InternalPlugin (info(), createLayout()), on (parameter ("on")), type (parameter ("type")),
      frequency (parameter ("frequency")), level (parameter ("level")), sweep (parameter ("sweep"))
{
}

void TestGeneratorProcessor::prepareToPlay (double sampleRate, int)
{
    generator.prepare (sampleRate);
    prepared = true;
}

void TestGeneratorProcessor::releaseResources() { generator.reset(); }

void TestGeneratorProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // While off the generator does not advance, so switching on again continues where it stopped.
    if (buffer.getNumChannels() < 2 || on->load() < 0.5f || !prepared)
        return;

    // The choice index is cast straight to the enum, so the order of the list in createLayout must
    // match the enumerators. The clamp to 0..3 keeps the cast within the four choices.
    generator.setType (
        static_cast<dsp::generators::SignalGenerator::Type> (juce::jlimit (0, 3, static_cast<int> (type->load()))));
    generator.setFrequencyHz (frequency->load());
    generator.setLevelDb (level->load());
    generator.setSweepSeconds (sweep->load());

    // Both spans cover the whole block; channels beyond the first pair keep their content.
    const auto n = static_cast<std::size_t> (buffer.getNumSamples());
    generator.process ({ buffer.getWritePointer (0), n }, { buffer.getWritePointer (1), n });
}

ui::PanelDescription TestGeneratorProcessor::describePanel()
{
    ui::Section main {
        juce::translate ("Generator"),
        { ui::knobWithTooltip ("on", "Replaces the signal on this track with the test signal. Start with a low level"),
          ui::knobWithTooltip ("type", "Sine: one tone. White noise: all frequencies, bright. Pink noise: "
                                       "equal per octave, for speaker setup. Sweep: a tone rising from 20 Hz "
                                       "to 20 kHz"),
          ui::knobWithTooltip ("frequency", "Frequency of the sine"),
          ui::knobWithTooltip ("level", "Peak of the sine or average level of the noise"),
          ui::knobWithTooltip ("sweep", "Duration of one sweep") }
    };

    // The sections are shown in list order, the signal section ahead of the generator's own
    // controls.
    ui::PanelDescription description;
    description.title = info().name;
    description.sections = { plugins::signal (*this), std::move (main) };
    return description;
}

} // namespace nq::plugins
