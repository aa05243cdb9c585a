/*
 * Runs a stereo compressor as a plugin: the constructor caches one atomic per parameter, and
 * processBlock copies them into the DSP object before it processes the buffer in place. The key is
 * the input itself or a side-chain taken from the same buffer. Each processed block publishes the
 * key's peak and the gain reduction through atomics, which the panel's curve and meter read back
 * through callbacks. prepareToPlay has to run first, since blocks pass through unchanged until it
 * has set the prepared flag.
 */
#include "nq/plugins/effects/dynamics/TubeCompressorProcessor.h"

#include "nq/plugins/effects/DisplaySections.h"
#include "nq/plugins/effects/dynamics/BlockLevels.h"
#include "nq/plugins/effects/ParameterBuilders.h"

#include "nq/dsp/dynamics/GainComputer.h"

#include <cmath>

namespace nq::plugins
{

InternalPlugin::Info TubeCompressorProcessor::info()
{
    return { "NQ Tube Compressor", "Dynamik", 0x4E51000A, false, true, 1, false };
}

juce::AudioProcessorValueTreeState::ParameterLayout TubeCompressorProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // After id and name come minimum, maximum, step, skew, default and unit: the threshold runs
    // from -40 to 0 dB in steps of 0.1 and starts at -18. A skew below 1, as on ratio, attack and
    // release, gives the low values more of the knob's travel. The constructor and the panel look
    // parameters up by these ids, so a renamed id must change there too.
    layout.add (floatParameter ("threshold", juce::translate ("Threshold"), -40.0f, 0.0f, 0.1f, 1.0f, -18.0f, "dB"),
                floatParameter ("ratio", juce::translate ("Ratio"), 1.5f, 10.0f, 0.1f, 0.5f, 3.0f, ":1"),
                floatParameter ("attack", juce::translate ("Attack"), 1.0f, 100.0f, 0.1f, 0.4f, 15.0f, "ms"),
                floatParameter ("release", juce::translate ("Release"), 50.0f, 2000.0f, 1.0f, 0.4f, 250.0f, "ms"),
                floatParameter ("drive", juce::translate ("Drive"), 0.0f, 24.0f, 0.1f, 1.0f, 6.0f, "dB"),
                floatParameter ("character", juce::translate ("Character"), -100.0f, 100.0f, 1.0f, 1.0f, 0.0f, "%"),
                floatParameter ("output", juce::translate ("Output"), -12.0f, 24.0f, 0.1f, 1.0f, 0.0f, "dB"),
                floatParameter ("mix", juce::translate ("Mix"), 0.0f, 100.0f, 1.0f, 1.0f, 100.0f, "%"),
                switchParameter ("sidechain", juce::translate ("Ext. Sidechain"), false),
                detectorHighPassParameter ("schighpass", juce::translate ("SC High Pass")));
    return layout;
}

// The base class is built from the layout before the members are initialised, so the parameters
// exist by the time parameter() looks them up. Keeping the pointers spares processBlock a search
// by string.
TubeCompressorProcessor::TubeCompressorProcessor()
    : InternalPlugin (info(), createLayout()), threshold (parameter ("threshold")), ratio (parameter ("ratio")),
      attack (parameter ("attack")), release (parameter ("release")), drive (parameter ("drive")),
      character (parameter ("character")), output (parameter ("output")), mix (parameter ("mix")),
      sidechain (parameter ("sidechain")), scHighPass (parameter ("schighpass"))
{
}

void TubeCompressorProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // A rate that is NaN, infinite, zero or negative becomes 44100, and a block size below 1
    // becomes 1.
    compressor.prepare (std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 44100.0,
                        static_cast<std::size_t> (juce::jmax (1, maximumBlockSize)));
    prepared = true;
    // Read after prepare, so the reported latency is that of the compressor as now set up.
    setLatencySamples (static_cast<int> (compressor.getLatencySamples()));
}

void TubeCompressorProcessor::releaseResources() { compressor.reset(); }

void TubeCompressorProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Mono buffers and blocks before prepareToPlay are left as they came, and both display values
    // keep their last state.
    if (buffer.getNumChannels() < 2 || !prepared)
        return;

    compressor.setThresholdDb (threshold->load());
    compressor.setRatio (ratio->load());
    compressor.setAttackMs (attack->load());
    compressor.setReleaseMs (release->load());
    compressor.setDriveDb (drive->load());
    // Percent becomes a factor: -100 to 100 turns into -1 to 1, so -50 % gives -0.5. The mix below
    // is scaled the same way, to 0 to 1.
    compressor.setCharacter (character->load() * 0.01f);
    compressor.setOutputDb (output->load());
    compressor.setMix (mix->load() * 0.01f);
    compressor.setDetectorHighPassHz (scHighPass->load());

    const auto n = static_cast<std::size_t> (buffer.getNumSamples());
    std::span<float> left (buffer.getWritePointer (0), n);
    std::span<float> right (buffer.getWritePointer (1), n);

    // The key stays empty when the switch is off or when sidechainOf yields nothing; in both cases
    // the compressor is keyed by its own input.
    const auto key = sidechain->load() > 0.5f ? sidechainOf (buffer) : std::nullopt;
    // This has to happen before process, which overwrites the buffer: without a side-chain the key
    // is the input, and a later reading would show the compressed level.
    detectorLevelDb.exchange (plugins::peakDb (plugins::pairPeak (key.has_value() ? *key : buffer), -100.0f));

    if (key.has_value())
        compressor.process (left, right, { key->getReadPointer (0), n }, { key->getReadPointer (1), n });
    else
        compressor.process (left, right);

    gainReductionDb.exchange (compressor.getCurrentGainReductionDb());
}

float TubeCompressorProcessor::transferDb (float inputDb) const noexcept
{
    // A local computer keeps the drawing away from the compressor that the audio callback is
    // using. With the defaults, an input of 0 dB lies 18 dB over the threshold, beyond the knee,
    // so at 3:1 it comes out at -12 dB.
    dsp::dynamics::GainComputer computer;
    computer.setThresholdDb (threshold->load());
    computer.setRatio (ratio->load());
    // The knee has no parameter, so its width is fixed here.
    computer.setKneeDb (12.0f);
    return inputDb + computer.computeGainReductionDb (inputDb) + output->load();
}

ui::PanelDescription TubeCompressorProcessor::describePanel()
{
    // The callbacks read the atomics anew on each call, so the curve follows the knobs. They hold
    // this, so the panel must not outlive the processor.
    auto curve = plugins::compressorCurve ([this] (float inputDb) { return transferDb (inputDb); },
                                           [this] { return getDetectorLevelDb(); });

    const auto meter = ui::reductionMeter ([this] { return getGainReductionDb(); });

    ui::Section dynamics { juce::translate ("Dynamics"),
                           { ui::knob ("threshold"), ui::knob ("ratio"), ui::knob ("attack"),
                             ui::knobWithTooltip ("release",
                                                  "Release after short peaks. After long loud passages the compressor "
                                                  "lets go up to five times slower by itself"),
                             meter } };
    ui::Section tube {
        juce::translate ("Tube"),
        { ui::knobWithTooltip ("drive", "How hard the tube stage is driven: more overtones and density, the "
                                        "level of quiet passages stays the same"),
          ui::knobWithTooltip (
              "character",
              "Operating point of the tube. Left: softer and warmer (more second harmonic). Right: harder, more bite") }
    };
    ui::Section side {
        juce::translate ("Sidechain"),
        { ui::knobWithTooltip ("sidechain", "Measure the level of another track (e.g. the kick ducks the bass). "
                                            "Source: right-click the insert slot, then Sidechain source"),
          ui::knobWithTooltip ("schighpass", "The compressor ignores everything below this frequency when "
                                             "measuring. Keeps kick and bass from pulling the whole mix down") }
    };
    ui::Section out {
        juce::translate ("Output"),
        { ui::knob ("output"),
          ui::knobWithTooltip (
              "mix", "Blends the uncompressed signal back in (parallel compression): dense but still lively") }
    };

    ui::PanelDescription description;
    description.title = info().name;
    // The sections are moved from here, so the locals above must not be read afterwards.
    description.sections = { std::move (curve), std::move (dynamics), std::move (tube), std::move (side),
                             std::move (out) };
    return description;
}

} // namespace nq::plugins
