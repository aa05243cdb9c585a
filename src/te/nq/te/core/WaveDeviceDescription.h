#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace nq::te
{
/** One wave input or output the engine makes of an audio device: a name and the
    device channels it uses (one for mono, two for stereo). */
struct WaveDeviceDescription
{
    juce::String name; // empty: the engine names it after its channels
    std::vector<int> channels; // device channel indexes, counted from 0
    bool enabled = true;

    /** A description over numChannels adjacent channels starting at firstChannel. */
    static WaveDeviceDescription withNumChannels (const juce::String& name, int firstChannel, int numChannels,
                                                  bool enabled);

    int getNumChannels() const noexcept { return static_cast<int> (channels.size()); }

    bool operator== (const WaveDeviceDescription&) const = default;
};
} // namespace nq::te
