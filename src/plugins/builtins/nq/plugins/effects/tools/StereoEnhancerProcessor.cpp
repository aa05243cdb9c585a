/*
 * Adjusts the stereo image of the first two channels in place, then applies an output gain. Each
 * block passes the current parameters to the enhancer, lets it process both channels, and stores
 * the correlation it reports for the panel to display. Preparation has to come first; until then,
 * and for mono input, blocks pass unchanged.
 */
#include "nq/plugins/effects/tools/StereoEnhancerProcessor.h"

#include "nq/plugins/effects/DisplaySections.h"
#include "nq/plugins/effects/ParameterBuilders.h"

#include "nq/dsp/core/Decibels.h"

namespace nq::plugins
{

InternalPlugin::Info StereoEnhancerProcessor::info()
{
    return { "NQ Stereo Enhancer", "Utility", 0x4E510010, false, false, 1, false };
}

juce::AudioProcessorValueTreeState::ParameterLayout StereoEnhancerProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (floatParameter ("width", juce::translate ("Width"), 0.0f, 200.0f, 1.0f, 1.0f, 100.0f, "%"),
                detectorHighPassParameter ("bassmono", juce::translate ("Bass Mono"), 0.5f),
                floatParameter ("enhance", juce::translate ("Enhance"), 0.0f, 100.0f, 1.0f, 1.0f, 0.0f, "%"),
                floatParameter ("output", juce::translate ("Output"), -24.0f, 12.0f, 0.1f, 1.0f, 0.0f, "dB"));
    return layout;
}

StereoEnhancerProcessor::StereoEnhancerProcessor()
    : InternalPlugin (info(), createLayout()), width (parameter ("width")), bassmono (parameter ("bassmono")),
      enhance (parameter ("enhance")), output (parameter ("output"))
{
}

void StereoEnhancerProcessor::prepareToPlay (double sampleRate, int)
{
    enhancer.prepare (sampleRate);
    prepared = true;
}

// Clears only the enhancer's state. The prepared flag stays set, so a block arriving later is
// still processed.
void StereoEnhancerProcessor::releaseResources() { enhancer.reset(); }

void StereoEnhancerProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (buffer.getNumChannels() < 2 || !prepared)
        return;

    // Percent becomes a factor, so the width range of 0 to 200 % arrives as 0 to 2 and the neutral
    // 100 % as 1. Bass mono is handed on without scaling.
    enhancer.setWidth (width->load() / 100.0f);
    enhancer.setBassMonoHz (bassmono->load());
    enhancer.setEnhance (enhance->load() / 100.0f);

    const auto n = buffer.getNumSamples();
    // Both spans point into the host's buffer, so the enhancer's result replaces the input
    // directly. Channels beyond the second are left alone.
    enhancer.process ({ buffer.getWritePointer (0), static_cast<std::size_t> (n) },
                      { buffer.getWritePointer (1), static_cast<std::size_t> (n) });
    correlation.exchange (enhancer.getCorrelation());

    // The parameter is loaded once, so the test and the conversion use the same value even if it
    // changes meanwhile. At exactly 0 dB the gain would be 1, and the multiplication is skipped.
    if (const auto outputDb = output->load(); outputDb != 0.0f)
    {
        const auto gain = dsp::decibelsToGain (outputDb);
        buffer.applyGain (0, 0, n, gain);
        buffer.applyGain (1, 0, n, gain);
    }
}

juce::String StereoEnhancerProcessor::correlationText (float value)
{
    return juce::translate ("Correlation") + " " + (value >= 0.0f ? "+" : "") +
           juce::String (value + 0.0f, 2); // + 0 turns -0 into +0
}

ui::PanelDescription StereoEnhancerProcessor::describePanel()
{
    ui::Section stereo {
        juce::translate ("Stereo"),
        { ui::knobWithTooltip (
              "width", "0 %: mono. 100 %: unchanged. Above: wider, the difference between left and right gets louder"),
          ui::knobWithTooltip (
              "bassmono",
              "Below this frequency everything comes from the centre: the bass stays tight on every system"),
          ui::knobWithTooltip ("enhance", "Adds width to narrow or mono sources. Folded down to mono it "
                                          "disappears completely, the mono signal stays the original") }
    };

    // Captures this processor and asks for the correlation whenever the text is needed, so the
    // line follows the latest block.
    auto status = ui::statusLine ([this] { return correlationText (getCorrelation()); });
    ui::Section out { juce::translate ("Output"), { ui::knob ("output"), status } };

    ui::PanelDescription description;
    description.title = info().name;
    // The qualifier picks the function that builds the display section, because the local section
    // named "stereo" hides it. The display gets the correlation as a callback, the same reading
    // the status line shows.
    description.sections = { plugins::stereo (*this, [this] { return getCorrelation(); }), std::move (stereo),
                             std::move (out) };
    return description;
}

} // namespace nq::plugins
