/*
 * Plays one of two reverb engines and blends its output with the dry signal. Each block reads the
 * parameters, passes changed settings to both engines and runs only the selected one, piece by
 * piece, through two fixed scratch buffers. prepare must run first, since it sizes those buffers;
 * until then process leaves the audio untouched. The tail length reported to the rig uses the same
 * decay formula as the engines.
 */
#include "nq/ampsim/pedals/ReverbModule.h"

#include "nq/ampsim/pedals/SimplePanel.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim
{
namespace
{
// The order must match the Parameter enum, and the order of the mode choices matters too: index 0
// plays classic and 1 plays room.
std::vector<plugins::ParameterSpec> reverbParameters()
{
    using P = plugins::ParameterSpec;
    return { P::choice ("mode", juce::translate ("Mode"), { juce::translate ("Classic"), juce::translate ("Room") }, 0),
             P::number ("size", juce::translate ("Size"), { 0.0f, 10.0f, 0.1f }, 5.0f, {}),
             P::number ("damping", juce::translate ("Damping"), { 0.0f, 10.0f, 0.1f }, 5.0f, {}),
             P::number ("mix", juce::translate ("Mix"), { 0.0f, 100.0f, 1.0f }, 25.0f, "%") };
}

// Samples handled per pass, and the length of the wet buffers. A 1200-sample block runs as 512,
// 512 and 176, so any block size works without allocating in process.
constexpr size_t wetPieceSize = 512;
}

ReverbModule::ReverbModule (int index)
    : info (ModuleInfo::forCopy ("reverb", index, "Reverb", "Reverb: classic or room, size, damping, mix",
                                 ModuleInfo::Type::effect, true)),
      parameters (info.id, reverbParameters())
{
}

void ReverbModule::addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    parameters.addTo (layout);
}
void ReverbModule::attach (juce::AudioProcessorValueTreeState& state) { parameters.attach (state); }

// Linear in size: 0 gives 0.4 s, 5 gives 3.2 s and 10 gives 6 s.
float ReverbModule::decaySecondsFor (float size) noexcept { return 0.4f + 0.56f * std::clamp (size, 0.0f, 10.0f); }

float ReverbModule::dampingHzFor (float damping) noexcept
{
    // An exponential sweep, so equal steps of the control are equal musical intervals: 5 lands
    // near 4243 Hz, the geometric mean of the two ends.
    return 12000.0f * std::pow (1500.0f / 12000.0f, std::clamp (damping, 0.0f, 10.0f) * 0.1f);
}

void ReverbModule::prepare (double sampleRate, int)
{
    classic.prepare (sampleRate);
    room.prepare (sampleRate);
    wetLeft.assign (wetPieceSize, 0.0f);
    wetRight.assign (wetPieceSize, 0.0f);
    // -1 lies outside the 0..10 range, so the comparison in applySettings cannot match and the
    // freshly prepared engines do receive their settings.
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
    // Avoids setting up the engines again on each block while the controls rest. The mode needs no
    // part in this test because both engines are given the same settings below.
    if (size == appliedSize && damping == appliedDamping)
        return;
    appliedSize = size;
    appliedDamping = damping;

    // Runs from 0.5 at size 0 through 1.0 at 5 to 1.5 at 10.
    const float scale = 0.5f + 0.1f * std::clamp (size, 0.0f, 10.0f);
    // Starting from the current settings keeps the fields that this module does not control.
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

    applySettings (parameters.isOn (mode) ? 1 : 0, parameters.get (size), parameters.get (damping));
    const float wet = std::clamp (parameters.get (mix) * 0.01f, 0.0f, 1.0f);

    float* left = block.getChannelPointer (0);
    // For a mono block both engine inputs read the same channel.
    float* right = channels > 1 ? block.getChannelPointer (1) : left;
    for (size_t start = 0; start < block.getNumSamples(); start += wetPieceSize)
    {
        const auto n = std::min (wetPieceSize, block.getNumSamples() - start);
        if (playingMode == 1)
            room.process ({ left + start, n }, { right + start, n }, { wetLeft.data(), n }, { wetRight.data(), n });
        else
            classic.process ({ left + start, n }, { right + start, n }, { wetLeft.data(), n }, { wetRight.data(), n });
        // The engines wrote to separate buffers, so the block still holds the dry signal here. The
        // mix is linear: at 25 % the output is 0.75 dry plus 0.25 wet.
        for (size_t i = 0; i < n; ++i)
        {
            if (channels > 1)
            {
                left[start + i] = (1.0f - wet) * left[start + i] + wet * wetLeft[i];
                right[start + i] = (1.0f - wet) * right[start + i] + wet * wetRight[i];
            }
            else
            {
                left[start + i] = (1.0f - wet) * left[start + i] + wet * 0.5f * (wetLeft[i] + wetRight[i]);
            }
        }
    }
}

double ReverbModule::getTailSeconds() const
{
    // With the mix at 0 no wet signal reaches the output, so there is no tail to wait for.
    return parameters.get (mix) > 0.0f ? (double)decaySecondsFor (parameters.get (size)) : 0.0;
}

plugins::ui::PanelDescription ReverbModule::describe()
{
    return simplePanel (info, { "mode", "size", "damping", "mix" });
}
} // namespace nq::ampsim
