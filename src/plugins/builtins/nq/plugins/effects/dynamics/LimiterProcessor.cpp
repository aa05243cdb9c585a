/*
 * Raises a stereo pair by an input gain and holds the result under a ceiling with a look-ahead
 * limiter. prepareToPlay fixes the look-ahead and tells the host the delay it causes; each
 * processBlock then updates the settings, applies the gain, limits in place and publishes the
 * reduction for the panel. Restoring a saved state has one extra step, which settles the true-peak
 * switch when the state does not mention it.
 */
#include "nq/plugins/effects/dynamics/LimiterProcessor.h"

#include "nq/plugins/effects/DisplaySections.h"
#include "nq/plugins/effects/ParameterBuilders.h"
#include "nq/plugins/effects/dynamics/ProbedBlockStart.h"

#include "nq/dsp/core/Decibels.h"

#include <cmath>

namespace nq::plugins
{

namespace
{
// Fixed rather than a parameter, so the delay is settled once in prepareToPlay. At 48 kHz, 5 ms
// are 240 samples.
constexpr double lookaheadMs = 5.0;
}

InternalPlugin::Info LimiterProcessor::info()
{
    return { "NQ Limiter", "Dynamik", 0x4E510004, false, false, 1, false };
}

juce::AudioProcessorValueTreeState::ParameterLayout LimiterProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (floatParameter ("ceiling", juce::translate ("Ceiling"), -12.0f, 0.0f, 0.1f, 1.0f, -0.3f, "dB"),
                floatParameter ("release", juce::translate ("Release"), 10.0f, 1000.0f, 1.0f, 0.4f, 100.0f, "ms"),
                floatParameter ("input", juce::translate ("Input"), 0.0f, 24.0f, 0.1f, 1.0f, 0.0f, "dB"),
                switchParameter ("autorelease", juce::translate ("Auto Release"), false),
                switchParameter ("truepeak", juce::translate ("True Peak"), true));
    return layout;
}

LimiterProcessor::LimiterProcessor()
    : InternalPlugin (info(), createLayout()), input (parameter ("input")), ceiling (parameter ("ceiling")),
      release (parameter ("release")), autoRelease (parameter ("autorelease")), truePeak (parameter ("truepeak"))
{
}

void LimiterProcessor::prepareToPlay (double sampleRate, int)
{
    // An unusable rate (zero, negative, infinite or not a number) falls back to 44100, since the
    // look-ahead in samples depends on it.
    limiter.prepare (std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 44100.0, lookaheadMs);
    // Asked of the limiter only after prepare, because its delay depends on the rate. The host
    // uses the reported figure to keep this track aligned with the others.
    setLatencySamples (static_cast<int> (limiter.getLatencySamples()));
    prepared = true;
}

void LimiterProcessor::releaseResources() { limiter.reset(); }

void LimiterProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const ProbedBlockStart block (buffer, inputProbe, prepared);
    if (!block.shouldProcess())
        return;

    limiter.setCeilingDb (ceiling->load());
    limiter.setReleaseMs (release->load());
    limiter.setAutoRelease (autoRelease->load() > 0.5f);
    limiter.setTruePeak (truePeak->load() > 0.5f);

    // The gain has to come before the limiter, or it could lift the output over the ceiling. A
    // cleared buffer holds only zeros and needs no gain, but the limiter still runs on it, so that
    // audio waiting in the look-ahead can come out.
    if (!buffer.hasBeenCleared())
        buffer.applyGain (dsp::decibelsToGain (input->load()));

    const auto n = static_cast<std::size_t> (buffer.getNumSamples());
    limiter.process ({ buffer.getWritePointer (0), n }, { buffer.getWritePointer (1), n });
    // Taken once the whole block is limited, for the message thread to read; a block that returned
    // early leaves the former value in place.
    gainReductionDb.exchange (limiter.getCurrentGainReductionDb());
}

// Takes the ids found in the restored state. If "truepeak" is among them, the stored choice
// stands. If not, the switch is turned off, so such a state does not pick up the default of on.
void LimiterProcessor::stateRestored (const juce::StringArray& ids)
{
    if (ids.contains ("truepeak"))
        return;

    // The call expects a normalised value from 0 to 1, where 0 is off, and it also informs the
    // host and listeners of the change.
    if (auto* parameter = getParameterState().getParameter ("truepeak"))
        parameter->setValueNotifyingHost (0.0f);
}

ui::PanelDescription LimiterProcessor::describePanel()
{
    // The ceiling takes the place of a threshold in the display. Its range of -12 to 0 dB lies
    // well inside the drawn span, which ends at -36 dB.
    auto levelDisplay = plugins::levelHistory (*this, inputProbe,
                                               { .gainChangeDb = [this] { return getGainReductionDb(); },
                                                 .thresholdId = "ceiling",
                                                 .thresholdLabel = juce::translate ("Ceiling"),
                                                 .floorDb = -36.0f });

    ui::Section limiting { juce::translate ("Limiter"),
                           { ui::knobWithTooltip ("input",
                                                  "Raises the level into the limiter: more input, louder and denser"),
                             ui::knobWithTooltip ("ceiling", "Maximum output level; nothing gets past it"),
                             ui::reductionMeter ([this] { return getGainReductionDb(); }) } };
    ui::Section releasing {
        juce::translate ("Release"),
        { ui::knobWithTooltip (
              "release",
              "How fast the level comes back after a peak. Short: loud but can distort bass. Long: clean but can pump"),
          ui::knobWithTooltip (
              "autorelease",
              "Adapts the release to the material: single hits recover quickly, dense passages are held longer"),
          ui::knobWithTooltip ("truepeak", "Also catches peaks between the samples, so the converter and MP3 "
                                           "encoders do not clip. Recommended on the master") }
    };

    ui::PanelDescription description;
    description.title = info().name;
    // The sections are moved because the locals are not used again; the level history comes first
    // in the list.
    description.sections = { std::move (levelDisplay), std::move (limiting), std::move (releasing) };
    return description;
}

} // namespace nq::plugins
