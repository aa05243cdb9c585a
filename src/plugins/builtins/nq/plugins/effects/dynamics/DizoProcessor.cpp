/*
 * Runs a stereo pair in place through a one-knob density stage and then trims its level. The
 * amount is handed to the stage both before it is prepared and at the start of each processed
 * block, while the output gain is applied afterwards, so it does not change what the stage hears.
 * The panel polls the stage's own boost value for its history and its status line.
 */
#include "nq/plugins/effects/dynamics/DizoProcessor.h"

#include "nq/plugins/effects/DisplaySections.h"
#include "nq/plugins/effects/ParameterBuilders.h"
#include "nq/plugins/effects/dynamics/ProbedBlockStart.h"

#include "nq/dsp/core/Decibels.h"

#include <cmath>

namespace nq::plugins
{

InternalPlugin::Info DizoProcessor::info() { return { "NQ Dizo", "Dynamik", 0x4E51000C, false, false, 1, false }; }

juce::AudioProcessorValueTreeState::ParameterLayout DizoProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (floatParameter ("amount", juce::translate ("Dizo"), 0.0f, 100.0f, 1.0f, 1.0f, 30.0f, "%"),
                floatParameter ("output", juce::translate ("Output"), -24.0f, 12.0f, 0.1f, 1.0f, 0.0f, "dB"));
    return layout;
}

// amount and output have no default initialiser, so they must be set here, from ids that
// createLayout defines.
DizoProcessor::DizoProcessor()
    : InternalPlugin (info(), createLayout()), amount (parameter ("amount")), output (parameter ("output"))
{
}

void DizoProcessor::prepareToPlay (double sampleRate, int)
{
    // Every render starts at the set amount rather than gliding from the last one.
    stage.setAmount (amount->load() * 0.01f);
    // A rate that is zero, negative, infinite or not a number is replaced by 44100, so the stage
    // never derives its coefficients from such a value.
    stage.prepare (std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 44100.0);
    prepared = true;
}

void DizoProcessor::releaseResources() { stage.reset(); }

void DizoProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Unprepared, the stage's filters have no coefficients for the host's rate.
    const ProbedBlockStart block (buffer, inputProbe, prepared);
    if (!block.shouldProcess())
        return;

    // The parameter is a percentage and the stage takes a fraction: the default of 30 becomes 0.3.
    stage.setAmount (amount->load() * 0.01f);

    const auto n = static_cast<std::size_t> (buffer.getNumSamples());
    stage.process ({ buffer.getWritePointer (0), n }, { buffer.getWritePointer (1), n });

    // 0 dB is a gain of exactly 1, so the pass over the buffer is skipped at the default setting.
    // At -6 dB the samples are scaled to about half.
    if (const auto o = output->load(); o != 0.0f)
        buffer.applyGain (dsp::decibelsToGain (o));
}

// Negative values are clamped first, because the plus sign is fixed text: -0.3 gives "+0.0 dB"
// rather than "+-0.3 dB".
juce::String DizoProcessor::boostText (float boostDb)
{
    return "+" + juce::String (juce::jmax (0.0f, boostDb), 1) + " dB";
}

ui::PanelDescription DizoProcessor::describePanel()
{
    // The gain change is 0 or above here, a lift and not a reduction. With no threshold parameter
    // to mark, the display is given the id of the amount instead.
    auto levelDisplay = plugins::levelHistory (
        *this, inputProbe,
        { .gainChangeDb = [this] { return getBoostDb(); }, .amountId = "amount", .floorDb = -60.0f });

    // The text is built anew from the current boost whenever the status line calls this, so
    // nothing has to push updates to the panel.
    auto boost = ui::statusLine ([this] { return boostText (getBoostDb()); });

    ui::Section dizo { juce::translate ("Dizo"),
                       { ui::knobWithTooltip ("amount",
                                              "Makes the sound denser and bigger: quiet details and tails come "
                                              "forward, lows and highs move closer to the mids, the bass narrows to "
                                              "the centre. Peaks stay where they are"),
                         ui::knob ("output"), boost } };

    ui::PanelDescription description;
    description.title = info().name;
    description.sections = { std::move (levelDisplay), std::move (dizo) };
    return description;
}

} // namespace nq::plugins
