/*
 * Runs a stereo reverb through one of two engines, picked per block by the "profile" choice: index
 * 0 goes to the classic network, 1 to 6 go to the room network. For each block the parameters are
 * read from atomics, turned into that engine's settings, and the input is rendered in chunks into
 * separate wet buffers, which are then blended with the dry signal in place. Preparation must come
 * first, because the wet buffers get their size there. Programs, restored states and the panel all
 * reach the engines by way of the same parameters, matched by their string ids.
 */
#include "nq/plugins/effects/reverb/ReverbProcessor.h"

#include "nq/plugins/effects/DisplaySections.h"
#include "nq/plugins/effects/ParameterBuilders.h"

#include <array>

namespace nq::plugins
{

namespace
{
// One row of the program table, in the plain units of the parameters: ms, s, Hz and percent. The
// initializers are positional, so the order of the fields must match the rows.
struct Program
{
    const char* name;
    // Index into the "profile" choices of createLayout: 3 is Hall, 5 is Plate. Reordering those
    // choices would silently change what the programs select.
    int roomType;
    // The "Default" row repeats the layout's default values, so a fresh instance already sounds
    // like program 0, which is where currentProgram starts.
    float predelay, decay, size, damping, bassDecay, early, diffusion, modulation;
};

// No program uses "Classic"; the programs leave low cut, high cut, width, mix and ducking alone.
constexpr std::array<Program, 13> reverbPrograms { {
    { "Default", 3, 20.0f, 2.0f, 100.0f, 8000.0f, 100.0f, 50.0f, 70.0f, 30.0f },
    { "Drum Room", 1, 5.0f, 0.6f, 90.0f, 9000.0f, 90.0f, 60.0f, 60.0f, 15.0f },
    { "Tight Booth", 6, 0.0f, 0.3f, 70.0f, 7000.0f, 80.0f, 70.0f, 55.0f, 10.0f },
    { "Studio Ambience", 6, 8.0f, 0.5f, 110.0f, 10000.0f, 100.0f, 60.0f, 70.0f, 20.0f },
    { "Vocal Chamber", 2, 30.0f, 1.4f, 100.0f, 7500.0f, 90.0f, 45.0f, 80.0f, 30.0f },
    { "Warm Chamber", 2, 15.0f, 1.9f, 115.0f, 5000.0f, 120.0f, 40.0f, 85.0f, 35.0f },
    { "Vocal Plate", 5, 40.0f, 1.8f, 100.0f, 9500.0f, 80.0f, 0.0f, 90.0f, 40.0f },
    { "Snare Plate", 5, 10.0f, 1.1f, 85.0f, 11000.0f, 70.0f, 0.0f, 85.0f, 30.0f },
    { "Concert Hall", 3, 25.0f, 2.4f, 110.0f, 7000.0f, 115.0f, 45.0f, 80.0f, 35.0f },
    { "Large Hall", 3, 35.0f, 3.5f, 135.0f, 6000.0f, 125.0f, 40.0f, 85.0f, 40.0f },
    { "Church", 4, 45.0f, 4.5f, 110.0f, 5000.0f, 130.0f, 45.0f, 85.0f, 40.0f },
    { "Cathedral", 4, 60.0f, 8.0f, 140.0f, 4000.0f, 150.0f, 35.0f, 90.0f, 50.0f },
    { "Endless Pad", 3, 0.0f, 20.0f, 150.0f, 6000.0f, 100.0f, 0.0f, 100.0f, 80.0f },
} };
} // namespace

InternalPlugin::Info ReverbProcessor::info() { return { "NQ Reverb", "Raum", 0x4E510006, false, false, 1, false }; }

// The ids are the link between this layout, the constructor's lookups, the program setter and the
// panel, so a renamed id has to change in all of them.
juce::AudioProcessorValueTreeState::ParameterLayout ReverbProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The position of a room type in the choice list is its meaning: processBlock compares the
    // index with 0 for Classic and subtracts 1 for the others. The labels may be translated
    // freely, but the order must stay. The default index 3 is Hall.
    layout.add (floatParameter ("predelay", juce::translate ("Pre-Delay"), 0.0f, 250.0f, 0.1f, 0.5f, 20.0f, "ms"),
                floatParameter ("decay", juce::translate ("Decay"), 0.2f, 20.0f, 0.01f, 0.35f, 2.0f, "s"),
                floatParameter ("size", juce::translate ("Size"), 50.0f, 150.0f, 1.0f, 1.0f, 100.0f, "%"),
                floatParameter ("damping", juce::translate ("Damping"), 1000.0f, 20000.0f, 1.0f, 0.4f, 8000.0f, "Hz"),
                floatParameter ("lowcut", juce::translate ("Low Cut"), 20.0f, 1000.0f, 1.0f, 0.4f, 80.0f, "Hz"),
                floatParameter ("diffusion", juce::translate ("Diffusion"), 0.0f, 100.0f, 1.0f, 1.0f, 70.0f, "%"),
                floatParameter ("modulation", juce::translate ("Modulation"), 0.0f, 100.0f, 1.0f, 1.0f, 30.0f, "%"),
                floatParameter ("width", juce::translate ("Width"), 0.0f, 100.0f, 1.0f, 1.0f, 100.0f, "%"),
                floatParameter ("mix", juce::translate ("Mix"), 0.0f, 100.0f, 1.0f, 1.0f, 25.0f, "%"),
                choiceParameter ("profile", juce::translate ("Room Type"),
                                 { juce::translate ("Classic"), juce::translate ("Room"), juce::translate ("Chamber"),
                                   juce::translate ("Hall"), juce::translate ("Cathedral"), juce::translate ("Plate"),
                                   juce::translate ("Ambience") },
                                 3),
                floatParameter ("early", juce::translate ("Early / Late"), 0.0f, 100.0f, 1.0f, 1.0f, 50.0f, "%"),
                floatParameter ("bassdecay", juce::translate ("Bass Decay"), 50.0f, 200.0f, 1.0f, 1.0f, 100.0f, "%"),
                floatParameter ("highcut", juce::translate ("High Cut"), 1000.0f, 20000.0f, 1.0f, 0.4f, 20000.0f, "Hz"),
                floatParameter ("ducking", juce::translate ("Ducking"), 0.0f, 100.0f, 1.0f, 1.0f, 0.0f, "%"),
                switchParameter ("freeze", juce::translate ("Freeze"), false));
    return layout;
}

// Looks each parameter up once and keeps the pointer to its atomic value, so the audio thread can
// load values without searching by string.
ReverbProcessor::ReverbProcessor()
    : InternalPlugin (info(), createLayout()), predelay (parameter ("predelay")), decay (parameter ("decay")),
      size (parameter ("size")), damping (parameter ("damping")), lowcut (parameter ("lowcut")),
      diffusion (parameter ("diffusion")), modulation (parameter ("modulation")), width (parameter ("width")),
      mix (parameter ("mix")), profile (parameter ("profile")), early (parameter ("early")),
      bassdecay (parameter ("bassdecay")), highcut (parameter ("highcut")), ducking (parameter ("ducking")),
      freeze (parameter ("freeze"))
{
}

// Prepares both engines whatever the room type is, since processBlock may switch between them at
// any block and does no preparation itself.
void ReverbProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    classic.prepare (sampleRate);
    room.prepare (sampleRate);
    // At least one sample, even if the host announces a block size of 0: an empty wet buffer
    // counts as unprepared and would also be a chunk size of 0.
    const auto length = static_cast<std::size_t> (juce::jmax (1, maximumBlockSize));
    wetLeft.assign (length, 0.0f);
    wetRight.assign (length, 0.0f);
}

// Clears the tails but keeps the wet buffers at their size, so a later block is still processed,
// starting from silence.
void ReverbProcessor::releaseResources()
{
    classic.reset();
    room.reset();
}

void ReverbProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Mono blocks pass unchanged, as both engines are fed a left and a right channel. The check
    // for emptiness also protects the chunk loop below, which advances by the buffer size and
    // would never end with a step of 0.
    if (buffer.getNumChannels() < 2 || wetLeft.empty())
        return;

    // A choice parameter holds its index as a float, so 3.0 becomes 3, Hall.
    const auto roomType = static_cast<int> (profile->load());
    const auto useClassic = roomType == 0;
    // Only a change to or from Classic counts here. Going from Hall to Plate keeps the room
    // network running and just hands it another profile.
    if (useClassic != classicActive)
    {
        // No crossfade: the old tail stops and the new engine starts from silence.
        classic.reset();
        room.reset();
        classicActive = useClassic;
    }

    if (useClassic)
    {
        // Bass decay, early, high cut, ducking and freeze have no counterpart in these settings,
        // so those knobs do nothing while Classic is selected.
        dsp::reverb::FdnReverb::Settings settings;
        settings.predelayMs = predelay->load();
        settings.decaySeconds = decay->load();
        // Percent becomes a factor: 150 % gives 1.5.
        settings.size = size->load() * 0.01f;
        settings.dampingHz = damping->load();
        settings.lowCutHz = lowcut->load();
        settings.diffusion = diffusion->load() * 0.01f;
        settings.modulation = modulation->load() * 0.01f;
        settings.width = width->load() * 0.01f;
        classic.setSettings (settings);
    }
    else
    {
        dsp::reverb::RoomReverb::Settings settings;
        // The room network counts its profiles from 0 without Classic: Hall, index 3, becomes 2
        // and Ambience, index 6, becomes 5. Index 0 took the other branch, so this cannot become
        // negative.
        settings.profile = roomType - 1;
        settings.predelayMs = predelay->load();
        settings.decaySeconds = decay->load();
        settings.size = size->load() * 0.01f;
        settings.dampingHz = damping->load();
        settings.bassDecay = bassdecay->load() * 0.01f;
        settings.lowCutHz = lowcut->load();
        settings.highCutHz = highcut->load();
        settings.diffusion = diffusion->load() * 0.01f;
        settings.modulation = modulation->load() * 0.01f;
        settings.width = width->load() * 0.01f;
        settings.early = early->load() * 0.01f;
        settings.ducking = ducking->load() * 0.01f;
        settings.freeze = freeze->load() > 0.5f;
        room.setSettings (settings);
    }

    // A linear blend whose two gains add up to 1: a mix of 25 % gives 0.25 wet and 0.75 dry.
    const auto wetGain = mix->load() * 0.01f;
    const auto dryGain = 1.0f - wetGain;
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    const auto n = static_cast<std::size_t> (buffer.getNumSamples());

    // Splits blocks longer than the prepared size instead of growing the buffers on the audio
    // thread. With 512 prepared, a block of 1200 samples runs as 512, 512 and 176.
    for (std::size_t offset = 0; offset < n; offset += wetLeft.size())
    {
        const auto count = juce::jmin (n - offset, wetLeft.size());
        // The engine reads the buffer and writes elsewhere, because the dry samples are still
        // needed for the blend. Each chunk is overwritten only after its own engine pass, so the
        // following chunks still find untouched input.
        const std::span<const float> inLeft (left + offset, count);
        const std::span<const float> inRight (right + offset, count);
        const std::span<float> outLeft (wetLeft.data(), count);
        const std::span<float> outRight (wetRight.data(), count);

        if (useClassic)
            classic.process (inLeft, inRight, outLeft, outRight);
        else
            room.process (inLeft, inRight, outLeft, outRight);

        for (std::size_t i = 0; i < count; ++i)
        {
            left[offset + i] = left[offset + i] * dryGain + wetLeft[i] * wetGain;
            right[offset + i] = right[offset + i] * dryGain + wetRight[i] * wetGain;
        }
    }
}

// Pre-delay in ms is brought to seconds and added to the decay: 20 ms and 2 s give 2.02 s.
double ReverbProcessor::getTailLengthSeconds() const
{
    return static_cast<double> (predelay->load()) * 0.001 + static_cast<double> (decay->load());
}

int ReverbProcessor::getNumPrograms() { return static_cast<int> (reverbPrograms.size()); }

// The program chosen last. Turning knobs afterwards does not change it, since only
// setCurrentProgram writes this index.
int ReverbProcessor::getCurrentProgram() { return currentProgram; }

const juce::String ReverbProcessor::getProgramName (int index)
{
    // An index outside the table yields an empty name instead of reading past the array.
    if (index < 0 || index >= getNumPrograms())
        return {};
    return juce::translate (reverbPrograms[static_cast<std::size_t> (index)].name);
}

void ReverbProcessor::setPlainValue (const juce::String& id, float value)
{
    // JUCE's setter expects a normalized value from 0 to 1, so the plain value is first converted
    // through the parameter's own range.
    if (auto* parameter = getParameterState().getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void ReverbProcessor::setCurrentProgram (int index)
{
    // One comparison covers both ends: -1 turns into a huge unsigned number and is rejected just
    // like 13. The current program then stays as it was.
    if (static_cast<unsigned> (index) >= reverbPrograms.size())
        return;

    currentProgram = index;
    const auto& program = reverbPrograms[static_cast<std::size_t> (index)];
    // The values go out one after another, each with its own host notification, so a block
    // processed in between can see a mixture of the old and new program.
    setPlainValue ("profile", static_cast<float> (program.roomType));
    setPlainValue ("predelay", program.predelay);
    setPlainValue ("decay", program.decay);
    setPlainValue ("size", program.size);
    setPlainValue ("damping", program.damping);
    setPlainValue ("bassdecay", program.bassDecay);
    setPlainValue ("early", program.early);
    setPlainValue ("diffusion", program.diffusion);
    setPlainValue ("modulation", program.modulation);
    // Freeze is not in the table but is switched off with each program; a tail held from before
    // would otherwise go on in place of the new sound.
    setPlainValue ("freeze", 0.0f);
}

void ReverbProcessor::stateRestored (const juce::StringArray& ids)
{
    // Index 0 is Classic. It has to be set explicitly because the layout's default is 3, Hall.
    if (!ids.contains ("profile"))
        setPlainValue ("profile", 0.0f);
}

// Groups the controls by parameter id; between them the four sections here cover every parameter
// of the layout.
ui::PanelDescription ReverbProcessor::describePanel()
{
    ui::Section roomSection {
        juce::translate ("Room"),
        { ui::knobWithTooltip (
              "profile", "The kind of space: Room, Chamber, Hall and Cathedral grow in size, Plate is a dense metal "
                         "plate without early reflections, Ambience adds space without an audible tail. Classic is "
                         "the reverb of earlier versions"),
          ui::knobWithTooltip ("predelay", "Gap before the first reflections: separates the voice from the room"),
          ui::knobWithTooltip ("decay", "Reverb time: how long until the tail has decayed by 60 dB"),
          ui::knobWithTooltip ("size", "Room size: spacing of the reflections"),
          ui::knobWithTooltip ("early", "Balance between the first reflections off the walls and the tail. "
                                        "Left: only tail, far away. Right: only reflections, close and dry") }
    };
    ui::Section tone {
        juce::translate ("Tone"),
        { ui::knobWithTooltip ("damping", "Highs decay faster: lower = darker, warmer"),
          ui::knobWithTooltip (
              "bassdecay",
              "Reverb time of the bass against the mids. Above 100 %: big and warm. Below: tight, does not boom"),
          ui::knobWithTooltip ("lowcut", "Keeps bass out of the reverb so it does not boom"),
          ui::knobWithTooltip ("highcut", "Removes highs from the whole reverb, also from the first reflections") }
    };
    ui::Section character { juce::translate ("Character"),
                            { ui::knobWithTooltip ("diffusion", "Density: low = single echoes, high = smooth cloud"),
                              ui::knobWithTooltip ("modulation", "Slight movement against a metallic sound"),
                              ui::knobWithTooltip ("width", "Stereo width of the reverb") } };
    ui::Section output { juce::translate ("Output"),
                         { ui::knobWithTooltip ("ducking",
                                                "Lowers the reverb while the signal plays and lets it bloom in the "
                                                "gaps: lots of space without washing out the voice"),
                           ui::knobWithTooltip ("freeze", "Holds the current tail endlessly and takes no new input"),
                           ui::knobWithTooltip ("mix", "Amount of reverb. On an FX track (send) use 100 %") } };

    ui::PanelDescription description;
    description.title = info().name;
    // The qualifier is needed: inside this class a plain "decay" names the parameter pointer,
    // which hides the function that builds the display section.
    description.sections = { plugins::decay (*this), std::move (roomSection), std::move (tone), std::move (character),
                             std::move (output) };
    return description;
}

} // namespace nq::plugins
