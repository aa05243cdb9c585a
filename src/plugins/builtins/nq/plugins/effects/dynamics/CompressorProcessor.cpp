/*
 * Compresses a stereo signal from its own level or from an external sidechain. Most parameters are
 * read afresh in every block, but the lookahead takes a separate path because it changes the
 * plugin's latency: a parameter change triggers an async update, which stores the delay in samples
 * and reports it to the host. processBlock then passes that stored number to the compressor, so
 * the delay and the reported latency come from the same rounding. The panel reads levels through
 * atomics and computes its curve from the parameters.
 */
#include "nq/plugins/effects/dynamics/CompressorProcessor.h"

#include "nq/plugins/effects/DisplaySections.h"
#include "nq/plugins/effects/dynamics/BlockLevels.h"
#include "nq/plugins/effects/ParameterBuilders.h"

#include "nq/dsp/dynamics/GainComputer.h"

#include <cmath>

namespace nq::plugins
{

namespace
{
// The longest lookahead the compressor is prepared for. It equals the upper end of the lookahead
// parameter in createLayout; raising that range alone would ask for more delay than was prepared.
constexpr double maxLookaheadMs = 10.0;
}

InternalPlugin::Info CompressorProcessor::info()
{
    return { "NQ Compressor", "Dynamik", 0x4E510003, false, true, 1, false };
}

juce::AudioProcessorValueTreeState::ParameterLayout CompressorProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (floatParameter ("threshold", juce::translate ("Threshold"), -60.0f, 0.0f, 0.1f, 1.0f, -18.0f, "dB"),
                floatParameter ("ratio", juce::translate ("Ratio"), 1.0f, 20.0f, 0.1f, 0.4f, 4.0f, ":1"),
                floatParameter ("attack", juce::translate ("Attack"), 0.1f, 200.0f, 0.1f, 0.3f, 10.0f, "ms"),
                floatParameter ("release", juce::translate ("Release"), 5.0f, 2000.0f, 1.0f, 0.3f, 100.0f, "ms"),
                floatParameter ("knee", juce::translate ("Knee"), 0.0f, 24.0f, 0.1f, 1.0f, 6.0f, "dB"),
                floatParameter ("makeup", juce::translate ("Makeup"), 0.0f, 24.0f, 0.1f, 1.0f, 0.0f, "dB"),
                switchParameter ("sidechain", juce::translate ("Ext. Sidechain"), false),
                switchParameter ("automakeup", juce::translate ("Auto Makeup"), false),
                floatParameter ("mix", juce::translate ("Mix"), 0.0f, 100.0f, 1.0f, 1.0f, 100.0f, "%"),
                detectorHighPassParameter ("schighpass", juce::translate ("SC High Pass")),
                floatParameter ("lookahead", juce::translate ("Lookahead"), 0.0f, 10.0f, 0.1f, 1.0f, 0.0f, "ms"));
    return layout;
}

// Registers for the lookahead only, the one parameter whose change has to reach the host as a new
// latency.
CompressorProcessor::CompressorProcessor()
    : InternalPlugin (info(), createLayout()), threshold (parameter ("threshold")), ratio (parameter ("ratio")),
      attack (parameter ("attack")), release (parameter ("release")), knee (parameter ("knee")),
      makeup (parameter ("makeup")), sidechain (parameter ("sidechain")), autoMakeup (parameter ("automakeup")),
      mix (parameter ("mix")), scHighPass (parameter ("schighpass")), lookahead (parameter ("lookahead"))
{
    getParameterState().addParameterListener ("lookahead", this);
}

// Removing the listener first means no new update can be triggered; only then does cancelling the
// pending one make sure that handleAsyncUpdate does not run on a destroyed object.
CompressorProcessor::~CompressorProcessor()
{
    getParameterState().removeParameterListener ("lookahead", this);
    cancelPendingUpdate();
}

void CompressorProcessor::prepareToPlay (double newSampleRate, int)
{
    // A rate that is NaN, infinite, zero or negative is stored as 0, which applyLookahead takes as
    // unknown. The compressor is still prepared, at 44100 Hz, so processBlock can run.
    sampleRate = std::isfinite (newSampleRate) && newSampleRate > 0.0 ? newSampleRate : 0.0;
    compressor.prepare (sampleRate > 0.0 ? sampleRate : 44100.0, maxLookaheadMs);
    // The host may have changed the rate, and the same time in ms is then a different number of
    // samples.
    applyLookahead();
    prepared = true;
}

void CompressorProcessor::releaseResources() { compressor.reset(); }

// Converts ms to whole samples: 5 ms at 48000 Hz gives 240, and 0.1 ms at 44100 Hz gives 4.41,
// rounded to 4. With an unknown rate the previous delay and latency stay in force.
void CompressorProcessor::applyLookahead()
{
    if (!(sampleRate > 0.0))
        return;

    const auto samples = static_cast<int> (std::nearbyint (lookahead->load() * 0.001 * sampleRate));
    lookaheadSamples.exchange (samples);
    setLatencySamples (samples);
}

// May be called on the audio thread during automation, where notifying the host of a new latency
// does not belong, so the work moves to the message thread. Several quick changes can merge into
// one update; nothing is lost, as applyLookahead reads the current value itself.
void CompressorProcessor::parameterChanged (const juce::String&, float) { triggerAsyncUpdate(); }

void CompressorProcessor::handleAsyncUpdate() { applyLookahead(); }

// Changes the first two channels in place. Fewer than two channels, or a block before
// prepareToPlay, passes unchanged.
void CompressorProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (buffer.getNumChannels() < 2 || !prepared)
        return;

    compressor.setThresholdDb (threshold->load());
    compressor.setRatio (ratio->load());
    compressor.setKneeDb (knee->load());
    compressor.setAttackMs (attack->load());
    compressor.setReleaseMs (release->load());
    compressor.setMakeupGainDb (makeup->load());
    compressor.setAutoMakeup (autoMakeup->load() > 0.5f);
    compressor.setMix (mix->load() * 0.01f);
    compressor.setDetectorHighPassHz (scHighPass->load());
    // Uses the stored count instead of converting the parameter here, so the audio delay does not
    // run ahead of the latency update.
    compressor.setLookaheadSamples (static_cast<std::size_t> (juce::jmax (0, lookaheadSamples.load())));

    const auto n = static_cast<std::size_t> (buffer.getNumSamples());
    std::span<float> left (buffer.getWritePointer (0), n);
    std::span<float> right (buffer.getWritePointer (1), n);

    // Empty when the switch is off or sidechainOf has nothing to offer; the compressor then
    // listens to its own input.
    const auto key = sidechain->load() > 0.5f ? sidechainOf (buffer) : std::nullopt;
    const auto& detector = key.has_value() ? *key : buffer;

    // Has to come before process, which overwrites left and right: without a sidechain, detector
    // is that same buffer, and the display would show the compressed level. This reading is also
    // taken ahead of the detector's high-pass.
    inputLevelDb.exchange (plugins::peakDb (plugins::pairPeak (detector), -100.0f));

    if (key.has_value())
        compressor.process (left, right, { key->getReadPointer (0), n }, { key->getReadPointer (1), n });
    else
        compressor.process (left, right);

    gainReductionDb.exchange (compressor.getCurrentGainReductionDb());
}

// Static curve for the panel: input level plus reduction plus makeup, computed with a local
// GainComputer so the audio's compressor is not touched. Attack, release and mix have no part in
// it.
float CompressorProcessor::transferDb (float inputDb) const noexcept
{
    dsp::dynamics::GainComputer computer;
    computer.setThresholdDb (threshold->load());
    computer.setRatio (ratio->load());
    computer.setKneeDb (knee->load());

    // Gives back half of the reduction at 0 dB. Threshold -18 dB and ratio 4:1 reduce a 0 dB input
    // by 18 * (1 - 1/4) = 13.5 dB, so 6.75 dB is added and that input ends at -6.75 dB. The minus
    // sign is needed because the reduction is a negative number.
    const auto automatic = autoMakeup->load() > 0.5f ? -0.5f * computer.computeGainReductionDb (0.0f) : 0.0f;
    return inputDb + computer.computeGainReductionDb (inputDb) + makeup->load() + automatic;
}

ui::PanelDescription CompressorProcessor::describePanel()
{
    ui::PanelDescription description;
    description.title = info().name;

    // The callback keeps this processor's address, as do the two given to the curve below, so the
    // panel must not outlive the processor.
    const auto meter = ui::reductionMeter ([this] { return getGainReductionDb(); });

    ui::Section dynamics { juce::translate ("Dynamics"),
                           { ui::knob ("threshold"), ui::knob ("ratio"), ui::knob ("knee"), meter } };
    ui::Section time { juce::translate ("Time"),
                       { ui::knob ("attack"), ui::knob ("release"),
                         ui::knobWithTooltip (
                             "lookahead", "Delays the signal so the compressor reacts before a peak arrives. "
                                          "Catches fast transients; adds latency, so leave at 0 while recording") } };
    ui::Section side {
        juce::translate ("Sidechain"),
        { ui::knobWithTooltip ("sidechain", "Measure the level of another track (e.g. the kick ducks the bass). "
                                            "Source: right-click the insert slot, then Sidechain source"),
          ui::knobWithTooltip ("schighpass", "The compressor ignores everything below this frequency when "
                                             "measuring. Keeps kick and bass from pulling the whole mix down") }
    };
    ui::Section output {
        juce::translate ("Output"),
        { ui::knob ("makeup"),
          ui::knobWithTooltip ("automakeup",
                               "Makes up for the level the compression takes away, depending on threshold and ratio"),
          ui::knobWithTooltip (
              "mix", "Blends the uncompressed signal back in (parallel compression): dense but still lively") }
    };

    // The first callback gives the shape of the curve, the second the level last measured in
    // processBlock, which is the sidechain's level while an external key is in use.
    auto curve = plugins::compressorCurve ([this] (float inputDb) { return transferDb (inputDb); },
                                           [this] { return getInputLevelDb(); });

    description.sections = { std::move (curve), std::move (dynamics), std::move (time), std::move (side),
                             std::move (output) };
    return description;
}

} // namespace nq::plugins
