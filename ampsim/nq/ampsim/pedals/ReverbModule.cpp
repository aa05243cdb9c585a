#include "nq/ampsim/pedals/ReverbModule.h"

#include "nq/ampsim/pedals/SimplePanel.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim
{
namespace
{
constexpr size_t wetPieceSize = 512;
}

ReverbModule::ReverbModule (int index)
    : info (ModuleInfo::forCopy ("reverb", index, "Reverb", "Reverb: classic or room, size, damping, mix",
                                 ModuleInfo::Type::effect, true))
{
}

void ReverbModule::addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { parameterId (info.id, "mode"), 1 }, juce::translate ("Mode"),
        juce::StringArray { juce::translate ("Classic"), juce::translate ("Room") }, 0));
    layout.add (floatParameter (info.id, "size", juce::translate ("Size"), { 0.0f, 10.0f, 0.1f }, 5.0f, {}));
    layout.add (floatParameter (info.id, "damping", juce::translate ("Damping"), { 0.0f, 10.0f, 0.1f }, 5.0f, {}));
    layout.add (floatParameter (info.id, "mix", juce::translate ("Mix"), { 0.0f, 100.0f, 1.0f }, 25.0f, "%"));
}

void ReverbModule::attach (juce::AudioProcessorValueTreeState& state)
{
    modeValue = state.getRawParameterValue (parameterId (info.id, "mode"));
    sizeValue = state.getRawParameterValue (parameterId (info.id, "size"));
    dampingValue = state.getRawParameterValue (parameterId (info.id, "damping"));
    mixValue = state.getRawParameterValue (parameterId (info.id, "mix"));
}

float ReverbModule::decaySecondsFor (float size) noexcept
{
    return 0.4f + 0.56f * std::clamp (size, 0.0f, 10.0f);
}

float ReverbModule::dampingHzFor (float damping) noexcept
{
    return 12000.0f * std::pow (1500.0f / 12000.0f, std::clamp (damping, 0.0f, 10.0f) * 0.1f);
}

void ReverbModule::prepare (double sampleRate, int)
{
    classic.prepare (sampleRate);
    room.prepare (sampleRate);
    wetLeft.assign (wetPieceSize, 0.0f);
    wetRight.assign (wetPieceSize, 0.0f);
    appliedSize = appliedDamping = -1.0f;
    applySettings (playingMode, 5.0f, 5.0f);
    reset();
}

void ReverbModule::reset()
{
    classic.reset();
    room.reset();
}

void ReverbModule::applySettings (int mode, float size, float damping) noexcept
{
    if (mode != playingMode)
    {
        // The other engine's old tail must not return when the mode comes back.
        classic.reset();
        room.reset();
        playingMode = mode;
    }
    if (size == appliedSize && damping == appliedDamping)
        return;
    appliedSize = size;
    appliedDamping = damping;

    const float scale = 0.5f + 0.1f * std::clamp (size, 0.0f, 10.0f);
    auto fdn = classic.getSettings();
    fdn.decaySeconds = decaySecondsFor (size);
    fdn.size = scale;
    fdn.dampingHz = dampingHzFor (damping);
    classic.setSettings (fdn);

    auto roomSettings = room.getSettings();
    roomSettings.decaySeconds = decaySecondsFor (size);
    roomSettings.size = scale;
    roomSettings.dampingHz = dampingHzFor (damping);
    room.setSettings (roomSettings);
}

void ReverbModule::process (juce::dsp::AudioBlock<float> block) noexcept
{
    const auto channels = block.getNumChannels();
    if (channels == 0 || wetLeft.empty())
        return;

    const auto load = [] (const std::atomic<float>* value, float fallback)
    { return value != nullptr ? value->load (std::memory_order_relaxed) : fallback; };
    applySettings (load (modeValue, 0.0f) > 0.5f ? 1 : 0, load (sizeValue, 5.0f), load (dampingValue, 5.0f));
    const float mix = std::clamp (load (mixValue, 25.0f) * 0.01f, 0.0f, 1.0f);

    float* left = block.getChannelPointer (0);
    float* right = channels > 1 ? block.getChannelPointer (1) : left;
    for (size_t start = 0; start < block.getNumSamples(); start += wetPieceSize)
    {
        const auto n = std::min (wetPieceSize, block.getNumSamples() - start);
        if (playingMode == 1)
            room.process ({ left + start, n }, { right + start, n }, { wetLeft.data(), n }, { wetRight.data(), n });
        else
            classic.process ({ left + start, n }, { right + start, n }, { wetLeft.data(), n }, { wetRight.data(), n });
        for (size_t i = 0; i < n; ++i)
        {
            if (channels > 1)
            {
                left[start + i] = (1.0f - mix) * left[start + i] + mix * wetLeft[i];
                right[start + i] = (1.0f - mix) * right[start + i] + mix * wetRight[i];
            }
            else
            {
                left[start + i] = (1.0f - mix) * left[start + i] + mix * 0.5f * (wetLeft[i] + wetRight[i]);
            }
        }
    }
}

double ReverbModule::getTailSeconds() const
{
    const auto load = [] (const std::atomic<float>* value, float fallback)
    { return value != nullptr ? value->load (std::memory_order_relaxed) : fallback; };
    return load (mixValue, 25.0f) > 0.0f ? (double)decaySecondsFor (load (sizeValue, 5.0f)) : 0.0;
}

plugins::ui::PanelDescription ReverbModule::describe()
{
    return simplePanel (info, { "mode", "size", "damping", "mix" });
}
} // namespace nq::ampsim
