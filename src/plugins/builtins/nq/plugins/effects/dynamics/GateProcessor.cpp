/*
 * Closes a stereo pair when its key falls below a threshold, down to an adjustable floor. Each
 * processBlock sets up the gate, mixes the key to mono and works through the buffer in chunks no
 * longer than the vectors sized in prepareToPlay. The gate itself only produces a gain per sample;
 * this code maps that gain onto the range and applies it equally to both channels. The smallest
 * gain of the block becomes the meter value.
 */
#include "nq/plugins/effects/dynamics/GateProcessor.h"

#include "nq/plugins/effects/DisplaySections.h"
#include "nq/plugins/effects/ParameterBuilders.h"
#include "nq/plugins/effects/dynamics/ProbedBlockStart.h"

#include <algorithm>
#include <cmath>

namespace nq::plugins
{

InternalPlugin::Info GateProcessor::info() { return { "NQ Gate", "Dynamik", 0x4E510008, false, true, 1, false }; }

juce::AudioProcessorValueTreeState::ParameterLayout GateProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The lower end of "range", -80, has a special meaning in processBlock, where it is full
    // silence. Moving that limit means changing the comparison there and the clamp of the meter
    // value as well.
    layout.add (floatParameter ("threshold", juce::translate ("Threshold"), -80.0f, 0.0f, 0.1f, 1.0f, -40.0f, "dB"),
                floatParameter ("range", juce::translate ("Range"), -80.0f, 0.0f, 0.1f, 1.0f, -80.0f, "dB"),
                floatParameter ("attack", juce::translate ("Attack"), 0.05f, 50.0f, 0.01f, 0.4f, 0.5f, "ms"),
                floatParameter ("hold", juce::translate ("Hold"), 0.0f, 500.0f, 1.0f, 0.5f, 50.0f, "ms"),
                floatParameter ("release", juce::translate ("Release"), 5.0f, 2000.0f, 1.0f, 0.4f, 150.0f, "ms"),
                floatParameter ("hysteresis", juce::translate ("Hysteresis"), 0.0f, 12.0f, 0.1f, 1.0f, 6.0f, "dB"),
                switchParameter ("sidechain", juce::translate ("Ext. Sidechain"), false));
    return layout;
}

GateProcessor::GateProcessor()
    : InternalPlugin (info(), createLayout()), threshold (parameter ("threshold")), range (parameter ("range")),
      attack (parameter ("attack")), hold (parameter ("hold")), release (parameter ("release")),
      hysteresis (parameter ("hysteresis")), sidechain (parameter ("sidechain"))
{
}

void GateProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    gate.prepare (std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 44100.0);
    // At least one element, even for a block size of zero or less: a non-empty gains vector is
    // what marks the processor as prepared, and the chunk loop advances by its size. Allocating
    // here keeps allocation out of the chunk loop.
    const auto length = static_cast<std::size_t> (std::max (maximumBlockSize, 1));
    gains.assign (length, 1.0f);
    key.assign (length, 0.0f);
}

void GateProcessor::releaseResources() { gate.reset(); }

void GateProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Non-empty gains stand in for a prepared flag. With an empty vector each chunk would have
    // zero samples and the loop below would never end.
    const ProbedBlockStart block (buffer, inputProbe, !gains.empty());
    if (!block.shouldProcess())
        return;

    gate.setThresholdDb (threshold->load());
    gate.setHysteresisDb (hysteresis->load());
    gate.setAttackMs (attack->load());
    gate.setHoldMs (std::max (0.0f, hold->load()));
    gate.setReleaseMs (release->load());

    const auto rangeDb = range->load();
    // The gain that remains when the gate is shut. -20 dB gives 0.1, while -80 dB gives exactly 0
    // instead of 0.0001, so the lowest setting is silent.
    const auto floor = rangeDb > -80.0f ? std::pow (10.0f, rangeDb / 20.0f) : 0.0f;

    // Without a usable side-chain the pair keys itself. keySource may refer to the contents of
    // this optional, so external has to live until the last chunk is done.
    const auto external = sidechain->load() > 0.5f ? sidechainOf (buffer) : std::nullopt;
    const auto& keySource = external.has_value() ? *external : buffer;

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    const auto* keyLeft = keySource.getReadPointer (0);
    const auto* keyRight = keySource.getReadPointer (1);

    const auto total = buffer.getNumSamples();
    // Starts at unity, so a block in which the gate stays fully open reports 0 dB.
    auto smallest = 1.0f;

    for (int start = 0; start < total;)
    {
        // A host block may be longer than announced. With room for 512 gains, 1200 samples are
        // handled as 512, 512 and 176.
        const auto count = std::min (static_cast<std::size_t> (total - start), gains.size());
        // The key is copied before this chunk's samples are scaled. When the pair keys itself, the
        // gate therefore measures the input and not its own output. Samples of 0.8 and 0.4 give a
        // key of 0.6.
        for (std::size_t i = 0; i < count; ++i)
            key[i] = (keyLeft[start + static_cast<int> (i)] + keyRight[start + static_cast<int> (i)]) * 0.5f;
        // The gate runs over a signal of ones, so what it leaves behind is the gain itself. Values
        // from the previous chunk would otherwise be multiplied in.
        std::fill_n (gains.begin(), count, 1.0f);

        gate.process ({ gains.data(), count }, { key.data(), count });

        for (std::size_t i = 0; i < count; ++i)
        {
            // Maps 0 to 1 onto floor to 1. With a floor of 0.1, a gate gain of 0.5 becomes 0.55
            // and a closed gate leaves 0.1; with a range of 0 dB the result is 1 throughout.
            const auto gain = gains[i] * (1.0f - floor) + floor;
            left[start + static_cast<int> (i)] *= gain;
            right[start + static_cast<int> (i)] *= gain;
            smallest = std::min (smallest, gain);
        }

        start += static_cast<int> (count);
    }

    // Zero is handled apart because its logarithm is minus infinity. Tiny gains are clamped as
    // well: 0.00005 would be about -86 dB and is reported as -80.
    const auto reduction = smallest > 0.0f ? std::max (-80.0f, 20.0f * std::log10 (smallest)) : -80.0f;
    gainReductionDb.exchange (reduction);
}

ui::PanelDescription GateProcessor::describePanel()
{
    // The floor of -80 dB matches both the lowest threshold and the lowest value that the
    // reduction can take.
    auto levelDisplay = plugins::levelHistory (*this, inputProbe,
                                               { .gainChangeDb = [this] { return getGainReductionDb(); },
                                                 .thresholdId = "threshold",
                                                 .thresholdLabel = juce::translate ("Threshold"),
                                                 .floorDb = -80.0f });

    ui::Section gating {
        juce::translate ("Gate"),
        { ui::knobWithTooltip ("threshold", "The gate closes below this level"),
          ui::knobWithTooltip ("range", "How far it attenuates: -80 dB = closed, -10 dB = just quieter"),
          ui::knobWithTooltip ("hysteresis", "Closes only this far below the threshold: prevents chattering"),
          ui::knobWithTooltip ("sidechain", "Open by another track (e.g. the bass opens with the kick). Source: "
                                            "right-click the insert slot, then Sidechain source"),
          ui::reductionMeter ([this] { return getGainReductionDb(); }) }
    };
    ui::Section time { juce::translate ("Time"),
                       { ui::knobWithTooltip ("attack", "How fast it opens: short = the attack stays crisp"),
                         ui::knobWithTooltip ("hold", "Stays open this long after the level drops below the threshold"),
                         ui::knobWithTooltip ("release", "How slowly it closes: long = natural decay") } };

    ui::PanelDescription description;
    description.title = info().name;
    description.sections = { std::move (levelDisplay), std::move (gating), std::move (time) };
    return description;
}

} // namespace nq::plugins
