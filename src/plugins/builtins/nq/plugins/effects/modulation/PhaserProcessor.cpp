/*
 * Runs a stereo phaser whose parameters are read once per block, packed into one settings struct
 * and passed to the engine with channels 0 and 1. Rate, depth, feedback, width and mix come
 * through the shared sweep controls, while stage count and centre frequency are read here. Blocks
 * pass through unchanged until prepareToPlay has given the engine its sample rate and set the
 * flag.
 */
#include "nq/plugins/effects/modulation/PhaserProcessor.h"

#include "nq/plugins/effects/ParameterBuilders.h"

#include <array>

namespace nq::plugins
{

InternalPlugin::Info PhaserProcessor::info()
{
    return { "NQ Phaser", "Modulation", 0x4E510013, false, false, 1, false };
}

juce::AudioProcessorValueTreeState::ParameterLayout PhaserProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The order of the stage choices must match stageCounts in processBlock, which turns the
    // chosen index into a number.
    layout.add (choiceParameter ("stages", juce::translate ("Stages"), { "4", "6", "8", "12" }, 1),
                floatParameter ("rate", juce::translate ("Rate"), 0.05f, 10.0f, 0.01f, 0.4f, 0.4f, "Hz"),
                percentParameter ("depth", juce::translate ("Depth"), 70.0f, 100.0f),
                floatParameter ("centre", juce::translate ("Centre"), 100.0f, 5000.0f, 1.0f, 0.4f, 800.0f, "Hz"),
                percentParameter ("feedback", juce::translate ("Feedback"), 30.0f, 95.0f),
                percentParameter ("width", juce::translate ("Width"), 50.0f, 100.0f),
                percentParameter ("mix", juce::translate ("Mix"), 50.0f, 100.0f));
    return layout;
}

// The base is built first, so the parameters from createLayout exist when the pointers and the
// sweep controls look them up.
PhaserProcessor::PhaserProcessor()
    : InternalPlugin (info(), createLayout()), stages (parameter ("stages")), centre (parameter ("centre")),
      controls (*this)
{
}

void PhaserProcessor::prepareToPlay (double sampleRate, int)
{
    phaser.prepare (sampleRate);
    prepared = true;
}

void PhaserProcessor::releaseResources() { phaser.reset(); }

void PhaserProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto pair = SweepControls::stereoPair (buffer, prepared);
    if (!pair.has_value())
        return;

    static constexpr std::array<int, 4> stageCounts { 4, 6, 8, 12 };
    // Raised to 0 before the cast, since converting a negative float to an unsigned type is
    // undefined, then capped at the last entry. The default index 1 gives 6 stages.
    const auto index =
        juce::jmin (static_cast<std::size_t> (juce::jmax (0.0f, stages->load())), stageCounts.size() - 1);

    dsp::modulation::Phaser::Settings settings;
    settings.stages = stageCounts[index];
    settings.centreHz = centre->load();
    settings.depth = controls.depth();
    settings.rateHz = controls.rateHz();
    settings.feedback = controls.feedback();
    // Full width gives a phase of 0.5, the default 50 % gives 0.25, and 0 keeps both sides in
    // step.
    settings.stereoPhase = controls.width() * 0.5f;
    settings.mix = controls.mix();
    phaser.setSettings (settings);
    phaser.process (pair->first, pair->second);
}

ui::PanelDescription PhaserProcessor::describePanel()
{
    ui::Section main {
        juce::translate ("Phaser"),
        { ui::knobWithTooltip ("stages", "Every two stages make one notch: more stages = denser, more pronounced"),
          ui::knobWithTooltip ("rate", "Speed of the sweep"),
          ui::knobWithTooltip ("depth", "How far the notches travel, up to two octaves up and down"),
          ui::knobWithTooltip ("centre", "Frequency the notches move around"),
          ui::knobWithTooltip ("feedback", "Sharpens the notches: from soft swirl to resonant whistle") }
    };
    return controls.panel (*this, "Notch frequency", std::move (main), "Left and right sweep out of step: wider");
}

} // namespace nq::plugins
