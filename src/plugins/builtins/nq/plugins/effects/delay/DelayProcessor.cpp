/*
 * Runs a stereo echo whose time comes from either a note value or milliseconds. createLayout
 * defines the parameters, the constructor looks up their raw values once, and processBlock reads
 * those into the engine's settings at the start of each block. echoTime works out the delay for
 * the block and remembers it for the tail length. prepareToPlay must come before processing; until
 * then blocks pass through unchanged. describePanel names the same parameter ids again, so an id
 * has to be changed in all these places together.
 */
#include "nq/plugins/effects/delay/DelayProcessor.h"

#include "nq/plugins/effects/DisplaySections.h"
#include "nq/plugins/effects/ParameterBuilders.h"

#include "nq/dsp/delay/EchoTail.h"

#include <array>
#include <cmath>

namespace nq::plugins
{

namespace
{
struct NoteChoice
{
    const char* name;
    double quarters;
};

// Not strictly by length: triplets and dotted values sit beside their plain value.
constexpr std::array<NoteChoice, 12> noteChoices { {
    { "1/32", 0.125 },
    { "1/16T", 1.0 / 6.0 },
    { "1/16", 0.25 },
    { "1/16.", 0.375 },
    { "1/8T", 1.0 / 3.0 },
    { "1/8", 0.5 },
    { "1/8.", 0.75 },
    { "1/4T", 2.0 / 3.0 },
    { "1/4", 1.0 },
    { "1/4.", 1.5 },
    { "1/2", 2.0 },
    { "1/1", 4.0 },
} };
} // namespace

InternalPlugin::Info DelayProcessor::info() { return { "NQ Delay", "Raum", 0x4E510007, false, false, 1, false }; }

// The names keep the table's order, so the index of the "note" parameter is also the index
// noteLengthInQuarters expects. Inserting a row shifts the meaning of the indices after it,
// defaultNoteIndex included.
juce::StringArray DelayProcessor::noteNames()
{
    juce::StringArray names;
    for (const auto& choice : noteChoices)
        names.add (choice.name);
    return names;
}

double DelayProcessor::noteLengthInQuarters (int index) noexcept
{
    // Out-of-range indices are clamped to the ends of the table: -1 gives 0.125 and 99 gives 4.
    return noteChoices[static_cast<std::size_t> (juce::jlimit (0, static_cast<int> (noteChoices.size()) - 1, index))]
        .quarters;
}

juce::AudioProcessorValueTreeState::ParameterLayout DelayProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // A skew below 1 gives low values more of the control's travel: with 0.4 the middle of "time"
    // lies near 354 ms rather than 1000. Feedback stops at 95 %, so each repeat comes back weaker
    // than the one before.
    layout.add (switchParameter ("sync", juce::translate ("Sync"), true),
                floatParameter ("time", juce::translate ("Time"), 1.0f, 2000.0f, 0.1f, 0.4f, 375.0f, "ms"),
                choiceParameter ("note", juce::translate ("Note"), noteNames(), defaultNoteIndex),
                floatParameter ("feedback", juce::translate ("Feedback"), 0.0f, 95.0f, 1.0f, 1.0f, 35.0f, "%"),
                switchParameter ("pingpong", juce::translate ("Ping-Pong"), false),
                floatParameter ("lowcut", juce::translate ("Low Cut"), 20.0f, 2000.0f, 1.0f, 0.4f, 120.0f, "Hz"),
                floatParameter ("highcut", juce::translate ("High Cut"), 1000.0f, 20000.0f, 1.0f, 0.4f, 6000.0f, "Hz"),
                floatParameter ("mix", juce::translate ("Mix"), 0.0f, 100.0f, 1.0f, 1.0f, 30.0f, "%"),
                floatParameter ("rtime", juce::translate ("R Time"), 50.0f, 150.0f, 1.0f, 1.0f, 100.0f, "%"),
                floatParameter ("moddepth", juce::translate ("Mod Depth"), 0.0f, 100.0f, 1.0f, 1.0f, 0.0f, "%"),
                floatParameter ("modrate", juce::translate ("Mod Rate"), 0.05f, 5.0f, 0.01f, 0.5f, 0.5f, "Hz"),
                floatParameter ("ducking", juce::translate ("Ducking"), 0.0f, 100.0f, 1.0f, 1.0f, 0.0f, "%"));
    return layout;
}

// The base class is built first and receives the layout, so the parameters exist by the time the
// members look them up. info and createLayout can run this early because they need no finished
// object.
DelayProcessor::DelayProcessor()
    : InternalPlugin (info(), createLayout()), echoTime (*this), feedback (parameter ("feedback")),
      pingpong (parameter ("pingpong")), lowcut (parameter ("lowcut")), highcut (parameter ("highcut")),
      mix (parameter ("mix")), rtime (parameter ("rtime")), moddepth (parameter ("moddepth")),
      modrate (parameter ("modrate")), ducking (parameter ("ducking"))
{
}

ui::Section DelayProcessor::timeSection (std::function<float()> delaySeconds)
{
    // Shows the delay the callback reports, in whole milliseconds: 0.375 s reads "375 ms".
    // nearbyint rounds halves to even by default, so 62.5 reads "62 ms".
    auto status = ui::statusLine (
        [delaySeconds = std::move (delaySeconds)]
        { return juce::String (static_cast<int> (std::nearbyint (delaySeconds() * 1000.0f))) + " ms"; });

    return { juce::translate ("Time"),
             { ui::knobWithTooltip ("sync", "Time in the project's tempo (note value) instead of milliseconds"),
               ui::knobWithTooltip ("note", "Note value when synced: . = dotted, T = triplet"),
               ui::knobWithTooltip ("time", "Time in milliseconds when Sync is off"), status } };
}

void DelayProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    echo.prepare (sampleRate, maximumBlockSize);
}

void DelayProcessor::releaseResources() { echo.engine.reset(); }

void DelayProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // A mono buffer, or a block arriving before prepareToPlay, is left as it is, so the dry signal
    // goes through.
    if (buffer.getNumChannels() < 2 || !echo.isPrepared())
        return;

    dsp::delay::StereoDelay::Settings settings;
    settings.timeSeconds = echoTime.startBlock (*this);
    // Parameters in percent become fractions here, so 35 % feedback is 0.35 and an "rtime" of 150
    // % is a ratio of 1.5.
    settings.feedback = feedback->load() * 0.01f;
    settings.pingPong = pingpong->load() > 0.5f;
    settings.lowCutHz = lowcut->load();
    settings.highCutHz = highcut->load();
    settings.rightTimeRatio = rtime->load() * 0.01f;
    settings.modDepth = moddepth->load() * 0.01f;
    settings.modRateHz = modrate->load();
    settings.ducking = ducking->load() * 0.01f;
    // Set before process, so the block is rendered with the values just read.
    echo.engine.setSettings (settings);

    // Unlike the settings above, the mix is handed over in percent, 0 to 100.
    echo.process (buffer, mix->load());
}

double DelayProcessor::getTailLengthSeconds() const
{
    // Takes the feedback as it stands now but the time of the last processed block, so a changed
    // time shows in the tail only after another block has run.
    return dsp::delay::echoTailSeconds (static_cast<double> (feedback->load()) * 0.01,
                                        static_cast<double> (echoTime.lastBlockSeconds()));
}

ui::PanelDescription DelayProcessor::describePanel()
{
    // The callbacks on this panel capture this, so the processor must outlive the description and
    // the views made from it.
    auto timing = timeSection ([this] { return getDelaySeconds(); });
    ui::Section repeats { juce::translate ("Repeats"),
                          { ui::knobWithTooltip ("feedback", "How much of the echo is fed back: more = more repeats"),
                            ui::knobWithTooltip ("pingpong", "Echoes alternate between left and right"),
                            ui::knobWithTooltip ("lowcut", "Each repeat gets thinner: keeps the bass clean"),
                            ui::knobWithTooltip ("highcut", "Each repeat gets duller, like a tape echo") } };
    ui::Section stereo {
        juce::translate ("Stereo and movement"),
        { ui::knobWithTooltip (
              "rtime",
              "Time of the right channel against the left. Away from 100 % the echoes spread across the stereo field"),
          ui::knobWithTooltip ("moddepth", "Lets the echo time drift slowly: the repeats shimmer like a chorus"),
          ui::knobWithTooltip ("modrate", "Speed of the drift") }
    };
    ui::Section output { juce::translate ("Output"),
                         { ui::knobWithTooltip (
                               "ducking", "Lowers the echo while the signal plays and lets it come up in the gaps"),
                           ui::knobWithTooltip ("mix", "Amount of echo. On an FX track (send) use 100 %") } };

    ui::PanelDescription description;
    description.title = info().name;
    // The plugins:: prefix is needed: inside the class, echo alone means the member that runs the
    // delay and hides the function that makes the section.
    description.sections = { plugins::echo (
                                 *this, [this] { return getDelaySeconds(); }, true),
                             std::move (timing), std::move (repeats), std::move (stereo), std::move (output) };
    return description;
}

} // namespace nq::plugins
