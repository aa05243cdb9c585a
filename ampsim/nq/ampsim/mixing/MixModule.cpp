#include "nq/ampsim/mixing/MixModule.h"

#include <algorithm>

namespace nq::ampsim
{
namespace
{
constexpr const char* inputLetters[] = { "a", "b" };
constexpr const char* levelTip = "Level of this path. Two equal signals in the centre add up to +3 dB";
constexpr const char* panTip = "Position in the stereo image: left, centre, right";
} // namespace

MixModule::MixModule (int index)
    : info (ModuleInfo::forCopy ("mix", index, "Mixer", "Brings two paths together: level, pan and mute per input",
                                 ModuleInfo::Type::routing, true))
{
}

void MixModule::addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    for (const auto* letter : inputLetters)
    {
        const auto prefix = info.name + " " + juce::String (letter).toUpperCase() + " ";
        const juce::String key (letter);
        layout.add (floatParameter (info.id, key + "Level", prefix + juce::translate ("Level"), { -60.0f, 12.0f, 0.1f },
                                    0.0f, "dB"));
        layout.add (floatParameter (info.id, key + "Pan", prefix + juce::translate ("Pan"), { -1.0f, 1.0f, 0.01f }, 0.0f,
                                    {}));
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { parameterId (info.id, key + "Mute"), 1 },
                                                                prefix + juce::translate ("Mute"), false));
    }
}

void MixModule::attach (juce::AudioProcessorValueTreeState& state)
{
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        const juce::String key (inputLetters[i]);
        inputs[i].level = state.getRawParameterValue (parameterId (info.id, key + "Level"));
        inputs[i].pan = state.getRawParameterValue (parameterId (info.id, key + "Pan"));
        inputs[i].mute = state.getRawParameterValue (parameterId (info.id, key + "Mute"));
    }
}

void MixModule::prepare (double, int)
{
    reset();
}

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
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        auto& input = inputs[i];
        const float pan = input.pan != nullptr ? input.pan->load (std::memory_order_relaxed) : 0.0f;
        input.ramp.begin (PanGains::make (pathGain (input.level, input.mute), pan, sources[i].right != nullptr),
                          numSamples);
    }

    float accumulatedLeft[pieceSize];
    float accumulatedRight[pieceSize];
    for (int start = 0; start < numSamples; start += pieceSize)
    {
        const int length = std::min (pieceSize, numSamples - start);
        std::fill_n (accumulatedLeft, length, 0.0f);
        std::fill_n (accumulatedRight, length, 0.0f);
        for (size_t i = 0; i < inputs.size(); ++i)
        {
            const auto& source = sources[i];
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
        const juce::String key (inputLetters[i]);
        plugins::ui::Section section;
        section.title = juce::translate (i == 0 ? "Input A" : "Input B");
        section.controls.push_back (plugins::ui::knobWithTooltip (parameterId (info.id, key + "Level"), levelTip));
        section.controls.push_back (plugins::ui::knobWithTooltip (parameterId (info.id, key + "Pan"), panTip));
        section.controls.push_back (plugins::ui::knob (parameterId (info.id, key + "Mute")));
        panel.sections.push_back (std::move (section));
    }
    return panel;
}
} // namespace nq::ampsim
