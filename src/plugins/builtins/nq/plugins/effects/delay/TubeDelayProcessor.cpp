/*
 * Runs a stereo echo whose engine makes the wet signal, while WetEcho splits host blocks and
 * blends in the dry one. Each block reads the current parameter values, converts them to the
 * engine's units and hands them over as one settings struct before audio runs. EchoTime works out
 * the delay and remembers it, and both the tail length and the panel read that remembered value.
 * Blocks change nothing until prepareToPlay has sized the wet buffers.
 */
#include "nq/plugins/effects/delay/TubeDelayProcessor.h"

#include "nq/plugins/effects/delay/DelayProcessor.h"
#include "nq/plugins/effects/DisplaySections.h"
#include "nq/plugins/effects/ParameterBuilders.h"

#include "nq/dsp/delay/EchoTail.h"

namespace nq::plugins
{

InternalPlugin::Info TubeDelayProcessor::info()
{
    return { "NQ Tube Delay", "Raum", 0x4E51000F, false, false, 1, false };
}

juce::AudioProcessorValueTreeState::ParameterLayout TubeDelayProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The ids are looked up again by the constructor and by the panel, and EchoTime asserts that
    // "sync", "time" and "note" exist, so a renamed id must change in all these places.
    layout.add (switchParameter ("sync", juce::translate ("Sync"), true),
                floatParameter ("time", juce::translate ("Time"), 1.0f, 2000.0f, 0.1f, 0.4f, 375.0f, "ms"),
                choiceParameter ("note", juce::translate ("Note"), DelayProcessor::noteNames(),
                                 DelayProcessor::defaultNoteIndex),
                floatParameter ("feedback", juce::translate ("Feedback"), 0.0f, 110.0f, 1.0f, 1.0f, 40.0f, "%"),
                floatParameter ("drive", juce::translate ("Drive"), 0.0f, 24.0f, 0.1f, 1.0f, 6.0f, "dB"),
                floatParameter ("tone", juce::translate ("Tone"), 800.0f, 8000.0f, 1.0f, 0.5f, 3500.0f, "Hz"),
                floatParameter ("wowflutter", juce::translate ("Wow & Flutter"), 0.0f, 100.0f, 1.0f, 1.0f, 20.0f, "%"),
                floatParameter ("mix", juce::translate ("Mix"), 0.0f, 100.0f, 1.0f, 1.0f, 30.0f, "%"));
    return layout;
}

// The base class comes first and takes the layout, so the parameters exist when echoTime and the
// cached pointers look them up.
TubeDelayProcessor::TubeDelayProcessor()
    : InternalPlugin (info(), createLayout()), echoTime (*this), feedback (parameter ("feedback")),
      drive (parameter ("drive")), tone (parameter ("tone")), wowflutter (parameter ("wowflutter")),
      mix (parameter ("mix"))
{
}

void TubeDelayProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    echo.prepare (sampleRate, maximumBlockSize);
}

// Clears only the engine. The wet buffers keep their size, so isPrepared() stays true afterwards.
void TubeDelayProcessor::releaseResources() { echo.engine.reset(); }

void TubeDelayProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Leaving here also skips startBlock, so the remembered delay time stays as it was.
    if (buffer.getNumChannels() < 2 || !echo.isPrepared())
        return;

    dsp::delay::TubeDelay::Settings settings;
    settings.timeSeconds = echoTime.startBlock (*this);
    // Percent becomes a factor: 40 % is 0.4, and the top of the range, 110 %, is 1.1, where
    // repeats grow until the tube limits them.
    settings.feedback = feedback->load() * 0.01f;
    settings.driveDb = drive->load();
    settings.toneHz = tone->load();
    settings.wowFlutter = wowflutter->load() * 0.01f;
    echo.engine.setSettings (settings);

    // The mix goes in as percent because WetEcho scales it by 0.01 itself.
    echo.process (buffer, mix->load());
}

double TubeDelayProcessor::getTailLengthSeconds() const
{
    // Unlike the Delay, the time at 120 BPM stands in before the first block.
    return dsp::delay::echoTailSeconds (static_cast<double> (feedback->load()) * 0.01,
                                        static_cast<double> (getDelaySeconds()));
}

ui::PanelDescription TubeDelayProcessor::describePanel()
{
    // The callback holds this processor, so it must not be called after the processor is gone.
    auto timing = DelayProcessor::timeSection ([this] { return getDelaySeconds(); });
    ui::Section tapeAndTube {
        juce::translate ("Tape and tube"),
        { ui::knobWithTooltip ("feedback", "How much of the echo is fed back. Above 100 % the echo builds up by "
                                           "itself and the tube holds it at a steady level"),
          ui::knobWithTooltip (
              "drive",
              "How hard the tube in the feedback path is driven: each repeat gets denser and richer in overtones"),
          ui::knobWithTooltip ("tone", "Each repeat loses highs above this frequency, like tape"),
          ui::knobWithTooltip (
              "wowflutter",
              "Uneven tape speed: the pitch of the echoes wavers slightly and they spread across the stereo field") }
    };
    ui::Section output { juce::translate ("Output"),
                         { ui::knobWithTooltip ("mix", "Amount of echo. On an FX track (send) use 100 %") } };

    ui::PanelDescription description;
    description.title = info().name;
    description.sections = { plugins::echo (
                                 *this, [this] { return getDelaySeconds(); }, false),
                             std::move (timing), std::move (tapeAndTube), std::move (output) };
    return description;
}

} // namespace nq::plugins
