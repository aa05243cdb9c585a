/*
 * Each block, mix turns the level, pan and mute of both inputs into target gains, starts a ramp
 * towards them, and sums the two sources through those ramps. The sum is built in short pieces on
 * the stack and copied out once both inputs have been read for that piece. The parameter table is
 * one flat list with three entries per input, so building it, reading it and describing the panel
 * all depend on the same order. Ramps carry their last gains from block to block until prepare or
 * reset re-arms them.
 */
#include "nq/ampsim/mixing/MixModule.h"

#include <algorithm>

namespace nq::ampsim
{
namespace
{
constexpr const char* inputLetters[] = { "a", "b" };
constexpr const char* levelTip = "Level of this path. Two equal signals in the centre add up to +3 dB";
constexpr const char* panTip = "Position in the stereo image: left, centre, right";

// The order of the three pushes must match the Field enum, because mix and describe find a
// parameter by position. The keys come out as aLevel, aPan, aMute, then bLevel and so on.
std::vector<plugins::ParameterSpec> mixParameters (const juce::String& name)
{
    std::vector<plugins::ParameterSpec> specs;
    for (const auto* letter : inputLetters)
    {
        const auto prefix = name + " " + juce::String (letter).toUpperCase() + " ";
        const juce::String key (letter);
        specs.push_back (plugins::ParameterSpec::number (key + "Level", prefix + juce::translate ("Level"),
                                                         { -60.0f, 12.0f, 0.1f }, 0.0f, "dB"));
        specs.push_back (plugins::ParameterSpec::number (key + "Pan", prefix + juce::translate ("Pan"),
                                                         { -1.0f, 1.0f, 0.01f }, 0.0f, {}));
        specs.push_back (plugins::ParameterSpec::toggle (key + "Mute", prefix + juce::translate ("Mute"), false));
    }
    return specs;
}
} // namespace

// The table is built from info.id and info.name, so info must stay declared before parameters in
// the class.
MixModule::MixModule (int index)
    : info (ModuleInfo::forCopy ("mix", index, "Mixer", "Brings two paths together: level, pan and mute per input",
                                 ModuleInfo::Type::routing, true)),
      parameters (info.id, mixParameters (info.name))
{
}

void MixModule::addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    parameters.addTo (layout);
}
void MixModule::attach (juce::AudioProcessorValueTreeState& state) { parameters.attach (state); }

void MixModule::prepare (double, int) { reset(); }

void MixModule::reset()
{
    for (auto& input : inputs)
        input.ramp.rearm();
}

void MixModule::mix (Source a, Source b, float* outLeft, float* outRight, int numSamples) noexcept
{
    if (numSamples < 1)
        return;

    const Source sources[] = { a, b };
    // Both ramps begin here, even for an input without a source, so the gains keep following the
    // knobs while it is absent. Input B starts at position 3: level 3, pan 4, mute 5. A mute is
    // just a target gain of zero, so it fades over the block.
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        const size_t first = i * fieldCount;
        const float gain = pathGain (parameters.get (first + levelField), parameters.isOn (first + muteField));
        inputs[i].ramp.begin (PanGains::make (gain, parameters.get (first + panField), sources[i].right != nullptr),
                              numSamples);
    }

    float accumulatedLeft[pieceSize];
    float accumulatedRight[pieceSize];
    // The ramp spans the whole block, not a piece, so it is read at start + j. A block of 600 runs
    // as pieces of 256, 256 and 88, and sample 299 has half of the gain change.
    for (int start = 0; start < numSamples; start += pieceSize)
    {
        const int length = std::min (pieceSize, numSamples - start);
        std::fill_n (accumulatedLeft, length, 0.0f);
        std::fill_n (accumulatedRight, length, 0.0f);
        for (size_t i = 0; i < inputs.size(); ++i)
        {
            const auto& source = sources[i];
            // An input with no left buffer adds nothing; if both lack one, the zeroed accumulators
            // make the output silent.
            if (source.left == nullptr)
                continue;
            const auto& ramp = inputs[i].ramp;
            for (int j = 0; j < length; ++j)
            {
                const auto g = ramp.at (start + j);
                const float left = source.left[start + j];
                if (source.right != nullptr)
                {
                    const float right = source.right[start + j];
                    accumulatedLeft[j] += g.leftToLeft * left + g.rightToLeft * right;
                    accumulatedRight[j] += g.leftToRight * left + g.rightToRight * right;
                }
                else
                {
                    accumulatedLeft[j] += g.leftToLeft * left;
                    accumulatedRight[j] += g.leftToRight * left;
                }
            }
        }
        // Only now may the outputs be written: if they are an input's buffers, this piece of that
        // input has been read already and later pieces lie further on.
        std::copy_n (accumulatedLeft, length, outLeft + start);
        std::copy_n (accumulatedRight, length, outRight + start);
    }
}

plugins::ui::PanelDescription MixModule::describe()
{
    plugins::ui::PanelDescription panel;
    panel.title = info.name;
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        const size_t first = i * fieldCount;
        plugins::ui::Section section;
        section.title = juce::translate (i == 0 ? "Input A" : "Input B");
        section.controls.push_back (plugins::ui::knobWithTooltip (parameters.idOf (first + levelField), levelTip));
        section.controls.push_back (plugins::ui::knobWithTooltip (parameters.idOf (first + panField), panTip));
        section.controls.push_back (plugins::ui::knob (parameters.idOf (first + muteField)));
        panel.sections.push_back (std::move (section));
    }
    return panel;
}
} // namespace nq::ampsim
