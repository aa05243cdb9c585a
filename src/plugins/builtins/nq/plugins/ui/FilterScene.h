#pragma once

#include "nq/plugins/ui/ParamScene.h"

#include <memory>
#include <optional>

namespace nq::plugins::ui
{

/** Parameter ids of the filter scene; an empty or unknown id falls back to a fixed value. */
struct FilterOptions
{
    juce::String typeId; // 0 low-pass, 1 band-pass, any other high-pass
    juce::String cutoffId; // Hz
    juce::String resonanceId; // percent
    juce::String lfoDepthId; // sweep depth, octaves
};

/** The auto filter's response over 20 Hz..20 kHz with its cutoff marker and sweep range;
    dragging moves the cutoff sideways and the resonance up and down. */
std::unique_ptr<ParamScene> makeFilterScene (juce::AudioProcessorValueTreeState& state, FilterOptions options);

/** Q from the resonance in percent: 0.5 at 0 %, 12 at 100 %, squared in between. */
float qFor (float resonancePercent) noexcept;

/** The response in dB at f; nothing when the point lies at the bottom, +inf at the top (a low-pass pole). */
std::optional<float> responseDb (int type, float hz, float cutoffHz, float q) noexcept;

/** "850 Hz", "1.50 kHz". */
juce::String cutoffText (float hz);

} // namespace nq::plugins::ui
