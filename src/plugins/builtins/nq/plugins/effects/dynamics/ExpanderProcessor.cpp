/*
 * Pushes a stereo pair further down while its level, or that of a side-chain pair, is below a
 * threshold. After prepareToPlay, each processBlock passes the settings to the expander, picks the
 * key, processes in place and publishes the reduction for the meter. The panel also draws the
 * static curve, which it gets from a separate short-lived expander fed with the same parameters,
 * so drawing and audio share parameter values but no DSP state.
 */
#include "nq/plugins/effects/dynamics/ExpanderProcessor.h"

#include "nq/plugins/effects/ParameterBuilders.h"
#include "nq/plugins/ui/TransferView.h"

namespace nq::plugins
{

// Static because the constructor passes the result to the base class before this object's own
// members exist. describePanel takes its title from here too.
InternalPlugin::Info ExpanderProcessor::info()
{
    return { "NQ Expander", "Dynamik", 0x4E51001C, false, true, 1, false };
}

juce::AudioProcessorValueTreeState::ParameterLayout ExpanderProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (floatParameter ("threshold", juce::translate ("Threshold"), -80.0f, 0.0f, 0.1f, 1.0f, -40.0f, "dB"),
                floatParameter ("ratio", juce::translate ("Ratio"), 1.0f, 10.0f, 0.1f, 0.5f, 2.0f, ":1"),
                floatParameter ("range", juce::translate ("Range"), 0.0f, 80.0f, 0.1f, 1.0f, 40.0f, "dB"),
                floatParameter ("attack", juce::translate ("Attack"), 0.1f, 100.0f, 0.1f, 0.4f, 2.0f, "ms"),
                floatParameter ("release", juce::translate ("Release"), 10.0f, 2000.0f, 1.0f, 0.4f, 150.0f, "ms"),
                switchParameter ("sidechain", juce::translate ("Ext. Sidechain"), false));
    return layout;
}

// The pointers stay valid for reading in processBlock and in staticOutputDb, and neither checks
// them for null, so the ids have to match those in createLayout.
ExpanderProcessor::ExpanderProcessor()
    : InternalPlugin (info(), createLayout()), threshold (parameter ("threshold")), ratio (parameter ("ratio")),
      range (parameter ("range")), attack (parameter ("attack")), release (parameter ("release")),
      sidechain (parameter ("sidechain"))
{
}

void ExpanderProcessor::prepareToPlay (double sampleRate, int)
{
    expander.prepare (sampleRate);
    // Set after prepare, because processBlock relies on this flag to know that the envelope has
    // its time constants.
    prepared = true;
}

void ExpanderProcessor::releaseResources() { expander.reset(); }

void ExpanderProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Channel 1 is accessed below, so a mono buffer must be turned away. A block that returns here
    // keeps its samples unchanged, and the meter keeps its last value.
    if (buffer.getNumChannels() < 2 || !prepared)
        return;

    expander.setThresholdDb (threshold->load());
    expander.setRatio (ratio->load());
    expander.setRangeDb (range->load());
    expander.setAttackMs (attack->load());
    expander.setReleaseMs (release->load());

    const auto n = static_cast<std::size_t> (buffer.getNumSamples());
    // Both spans point into the host's buffer, so the result replaces the input without a copy.
    std::span<float> left (buffer.getWritePointer (0), n);
    std::span<float> right (buffer.getWritePointer (1), n);

    // The key is empty when the switch is off and also when sidechainOf has nothing to offer. Both
    // cases end in the else branch, where the pair is its own key. An external key is read on
    // channels 0 and 1 for the full n samples, so it must be at least that long.
    if (const auto key = sidechain->load() > 0.5f ? sidechainOf (buffer) : std::nullopt; key.has_value())
        expander.process (left, right, { key->getReadPointer (0), n }, { key->getReadPointer (1), n });
    else
        expander.process (left, right);

    gainReductionDb.exchange (expander.getCurrentGainReductionDb());
}

// Adds the curve's reduction to the input, both in dB: if the curve answers -10 for an input of
// -50, the result is -60. Attack and release are not set, because a steady level does not depend
// on them, and the local expander is never prepared since it processes no audio.
float ExpanderProcessor::staticOutputDb (float inputDb) const
{
    // A fresh expander: the drawing never touches the one the audio thread uses.
    dsp::dynamics::Expander curve;
    curve.setThresholdDb (threshold->load());
    curve.setRatio (ratio->load());
    curve.setRangeDb (range->load());
    return inputDb + curve.computeGainReductionDb (inputDb);
}

ui::PanelDescription ExpanderProcessor::describePanel()
{
    ui::Section curve;
    curve.title = juce::translate ("Curve");
    curve.customViewHeight = 180;
    // A factory, so the view is created when the panel asks for it. Both this lambda and the one
    // inside it capture this, so the view must not outlive the processor.
    curve.customView = [this]() -> std::unique_ptr<juce::Component>
    {
        const std::vector<float> grid { -60.0f, -40.0f, -20.0f };
        return std::make_unique<ui::TransferView> (
            [this] (float x) { return staticOutputDb (x); },
            ui::TransferView::Axis { -80.0f, 0.0f, juce::translate ("Input dB"), grid },
            ui::TransferView::Axis { -80.0f, 0.0f, juce::translate ("Output dB"), grid },
            ui::TransferView::LivePoint {});
    };

    ui::Section main { juce::translate ("Expander"),
                       { ui::knobWithTooltip ("threshold", "Below this level the signal is pushed down"),
                         ui::knobWithTooltip (
                             "ratio",
                             "How strongly: 2 doubles every dB below the threshold, high values work like a gate"),
                         ui::knobWithTooltip ("range", "Largest reduction: a small range keeps some of the room"),
                         ui::reductionMeter ([this] { return getGainReductionDb(); }) } };
    ui::Section time {
        juce::translate ("Time"),
        { ui::knobWithTooltip ("attack", "How fast it opens when the signal comes back"),
          ui::knobWithTooltip ("release", "How fast it pushes down after the signal ends"),
          ui::knobWithTooltip (
              "sidechain",
              "Measure the level of another track. Source: right-click the insert slot, then Sidechain source") }
    };

    ui::PanelDescription description;
    description.title = info().name;
    description.sections = { std::move (curve), std::move (main), std::move (time) };
    return description;
}

} // namespace nq::plugins
