/*
 * Default answers for the policy questions a host can override; none of them keeps state.
 */
#include "nq/te/model/EngineBehaviour.h"

namespace nq::te
{
void EngineBehaviour::describeWaveDevices (std::vector<WaveDeviceDescription>& descriptions,
                                           juce::AudioIODevice& device, bool isInput)
{
    // Stereo pairs, and a mono device for an odd last channel.
    auto names = isInput ? device.getInputChannelNames() : device.getOutputChannelNames();
    // Five channels give pairs starting at 0 and 2 and a single channel at 4, as min (2, 5 - 4) is
    // 1. A device without channels adds nothing.
    for (int i = 0; i < names.size(); i += 2)
        descriptions.push_back (WaveDeviceDescription::withNumChannels ({}, i, std::min (2, names.size() - i), true));
}

// Never below one, even if the system reports no cores.
int EngineBehaviour::getNumberOfCPUsToUseForAudio() { return std::max (1, juce::SystemStats::getNumCpus()); }

juce::MidiMessageSequence EngineBehaviour::createPlaybackMidiSequence (const MidiList& list, MidiClip& clip,
                                                                       MidiList::TimeBase timeBase, bool generateMPE)
{
    return MidiList::createDefaultPlaybackMidiSequence (list, clip, timeBase, generateMPE);
}

juce::File EngineBehaviour::getFileForNewAudioRecording (AudioTrack&, const juce::String&) { return {}; }
} // namespace nq::te
