/*
 * Passes the first two channels through one saturation engine that works in place and handles
 * drive, bias, head bump, tone, output gain and mix. This class only converts and forwards the
 * parameters, once per block before the audio runs. prepareToPlay must come first: it sizes the
 * engine, opens the way for processBlock and reports the engine's latency to the host.
 */
#include "nq/plugins/effects/distortion/TapeProcessor.h"

#include "nq/plugins/effects/ParameterBuilders.h"

namespace nq::plugins
{

InternalPlugin::Info TapeProcessor::info() { return { "NQ Tape", "Verzerrung", 0x4E510019, false, false, 1, false }; }

juce::AudioProcessorValueTreeState::ParameterLayout TapeProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // These ids are repeated in the constructor and in describePanel, so all three must change
    // together.
    layout.add (floatParameter ("drive", juce::translate ("Drive"), 0.0f, 24.0f, 0.1f, 1.0f, 6.0f, "dB"),
                floatParameter ("bias", juce::translate ("Bias"), 0.0f, 100.0f, 1.0f, 1.0f, 20.0f, "%"),
                floatParameter ("bump", juce::translate ("Head Bump"), 0.0f, 6.0f, 0.1f, 1.0f, 2.0f, "dB"),
                floatParameter ("tone", juce::translate ("Tone"), 4000.0f, 20000.0f, 1.0f, 0.5f, 16000.0f, "Hz"),
                floatParameter ("output", juce::translate ("Output"), -24.0f, 12.0f, 0.1f, 1.0f, 0.0f, "dB"),
                floatParameter ("mix", juce::translate ("Mix"), 0.0f, 100.0f, 1.0f, 1.0f, 100.0f, "%"));
    return layout;
}

TapeProcessor::TapeProcessor()
    : InternalPlugin (info(), createLayout()), drive (parameter ("drive")), bias (parameter ("bias")),
      bump (parameter ("bump")), tone (parameter ("tone")), output (parameter ("output")), mix (parameter ("mix"))
{
}

void TapeProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // The size is kept at 1 or more, even if the host announces 0.
    saturation.prepare (sampleRate, static_cast<std::size_t> (juce::jmax (1, maximumBlockSize)));
    prepared = true;
    // Asked for after prepare, so the figure belongs to the engine as now set up. The host uses it
    // to line this track up with others.
    setLatencySamples (static_cast<int> (saturation.getLatencySamples()));
}

// Only the engine's state is cleared. The prepared flag stays set, so blocks that still arrive are
// processed.
void TapeProcessor::releaseResources() { saturation.reset(); }

void TapeProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (buffer.getNumChannels() < 2 || !prepared)
        return;

    // Bias and mix are percent knobs and go in as fractions, so 20 % bias becomes 0.2. The decibel
    // and hertz values pass unchanged.
    saturation.setDriveDb (drive->load());
    saturation.setBias (bias->load() * 0.01f);
    saturation.setBumpDb (bump->load());
    saturation.setToneHz (tone->load());
    saturation.setOutputDb (output->load());
    saturation.setMix (mix->load() * 0.01f);

    const auto n = static_cast<std::size_t> (buffer.getNumSamples());
    saturation.process ({ buffer.getWritePointer (0), n }, { buffer.getWritePointer (1), n });
}

ui::PanelDescription TapeProcessor::describePanel()
{
    ui::Section tape {
        juce::translate ("Tape"),
        { ui::knobWithTooltip (
              "drive",
              "How hard the tape is driven: denser, louder, peaks get rounded. The level stays roughly the same"),
          ui::knobWithTooltip ("bias", "Shifts the operating point: adds second harmonic, warmer"),
          ui::knobWithTooltip ("bump", "The bass lift of a tape head around 80 Hz"),
          ui::knobWithTooltip ("tone", "Tape loses highs above this frequency: lower = slower tape speed, darker") }
    };
    // Output and mix get plain knobs without a tooltip, in a section of their own after the tape
    // controls.
    ui::Section out { juce::translate ("Output"), { ui::knob ("output"), ui::knob ("mix") } };

    ui::PanelDescription description;
    description.title = info().name;
    description.sections = { std::move (tape), std::move (out) };
    return description;
}

} // namespace nq::plugins
