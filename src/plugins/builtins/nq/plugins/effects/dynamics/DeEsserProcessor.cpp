/*
 * Lowers the highs of a stereo pair in place while they are too loud. Once prepareToPlay has set
 * the rate, each processBlock copies the current parameter values into the DSP object, runs it
 * over channels 0 and 1 and publishes the resulting reduction in an atomic. The panel's meter and
 * level history poll that atomic through callbacks, so drawing does not have to query the DSP
 * object while audio runs.
 */
#include "nq/plugins/effects/dynamics/DeEsserProcessor.h"

#include "nq/plugins/effects/DisplaySections.h"
#include "nq/plugins/effects/ParameterBuilders.h"
#include "nq/plugins/effects/dynamics/ProbedBlockStart.h"

namespace nq::plugins
{

InternalPlugin::Info DeEsserProcessor::info()
{
    return { "NQ De-Esser", "Dynamik", 0x4E510017, false, false, 1, false };
}

// These ids tie the class together: the constructor and describePanel look the parameters up by
// the same strings, so a renamed id has to change in all three places.
juce::AudioProcessorValueTreeState::ParameterLayout DeEsserProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (
        floatParameter ("frequency", juce::translate ("Frequency"), 2000.0f, 12000.0f, 1.0f, 0.5f, 6000.0f, "Hz"),
        floatParameter ("threshold", juce::translate ("Threshold"), -60.0f, 0.0f, 0.1f, 1.0f, -30.0f, "dB"),
        floatParameter ("range", juce::translate ("Range"), 0.0f, 24.0f, 0.1f, 1.0f, 9.0f, "dB"),
        switchParameter ("listen", juce::translate ("Listen"), false));
    return layout;
}

// The base is constructed first and receives the layout, which is why parameter() can be called
// for the members. processBlock loads the pointers without a null check, so each id must exist in
// createLayout.
DeEsserProcessor::DeEsserProcessor()
    : InternalPlugin (info(), createLayout()), frequency (parameter ("frequency")), threshold (parameter ("threshold")),
      range (parameter ("range")), listen (parameter ("listen"))
{
}

void DeEsserProcessor::prepareToPlay (double sampleRate, int)
{
    deEsser.prepare (sampleRate);
    prepared = true;
}

// Leaves prepared set, so a block that arrives afterwards is still handled as prepared.
void DeEsserProcessor::releaseResources() { deEsser.reset(); }

void DeEsserProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Gets the flag along with the buffer and the probe, because the channel pointers below may be
    // taken only once shouldProcess has agreed.
    const ProbedBlockStart block (buffer, inputProbe, prepared);
    if (!block.shouldProcess())
        return;

    deEsser.setFrequencyHz (frequency->load());
    deEsser.setThresholdDb (threshold->load());
    deEsser.setRangeDb (range->load());
    // A switch is stored as a float, so anything above the midpoint counts as on.
    deEsser.setListen (listen->load() > 0.5f);

    const auto n = static_cast<std::size_t> (buffer.getNumSamples());
    deEsser.process ({ buffer.getWritePointer (0), n }, { buffer.getWritePointer (1), n });

    // Read after process so that it belongs to this block. The previous value that exchange
    // returns is not needed.
    gainReductionDb.exchange (deEsser.getCurrentGainReductionDb());
}

ui::PanelDescription DeEsserProcessor::describePanel()
{
    // The display's floor of -60 dB equals the lowest threshold, so the threshold stays within the
    // drawn range at every setting. The callback captures this, so the panel must not outlive the
    // processor.
    auto levelDisplay = plugins::levelHistory (*this, inputProbe,
                                               { .gainChangeDb = [this] { return getGainReductionDb(); },
                                                 .thresholdId = "threshold",
                                                 .thresholdLabel = juce::translate ("Threshold"),
                                                 .floorDb = -60.0f });

    ui::Section main { juce::translate ("De-Esser"),
                       { ui::knobWithTooltip ("frequency",
                                              "Everything above this frequency is watched and lowered. Sibilance "
                                              "sits at 5 to 8 kHz; find it with Listen"),
                         ui::knobWithTooltip ("threshold", "Highs louder than this are lowered"),
                         ui::knobWithTooltip ("range", "Largest reduction: keeps the voice from lisping"),
                         ui::knobWithTooltip ("listen", "Plays only the part the de-esser works on"),
                         ui::reductionMeter ([this] { return getGainReductionDb(); }) } };

    ui::PanelDescription description;
    description.title = info().name;
    description.sections = { std::move (levelDisplay), std::move (main) };
    return description;
}

} // namespace nq::plugins
