/*
 * Answers the engine's questions about audio threads, device channels, recording files and
 * playback sequences. The overrides fetch what they need from the system, the device or the track
 * and pass it to static functions that work on plain values, so the rules can be run without a
 * device or an edit. Playback sequences are handed on to the expression map code.
 */
#include "nq/engine/NqEngineBehaviour.h"

#include "nq/engine/ExpressionMap.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"

#include <algorithm>

#include <sched.h>

namespace nq::engine
{
// Examples: 0 gives 1, 3 gives 3, 5 gives 4, 6 gives 4 and 8 gives 6. The lower bound of 1 keeps a
// system count of 0 from leaving no audio thread.
int NqEngineBehaviour::coresForAudio (int systemCores) noexcept
{
    const int limit = systemCores < 6 ? 4 : systemCores - 2;
    return std::min (std::max (systemCores, 1), limit);
}

int NqEngineBehaviour::usableCores()
{
    // A program started on some cores only (taskset, a container's share of the machine) gets no
    // more than those: more audio threads than cores wait on each other's cores in every block.
    cpu_set_t cores;
    CPU_ZERO (&cores);
    // Process id 0 means the calling thread. If the call fails, for instance because the kernel's
    // mask is larger than cpu_set_t, or the set is empty, the full processor count is used.
    if (sched_getaffinity (0, sizeof (cores), &cores) == 0)
        if (const int n = CPU_COUNT (&cores); n > 0)
            return std::min (n, juce::SystemStats::getNumCpus());
    return juce::SystemStats::getNumCpus();
}

int NqEngineBehaviour::getNumberOfCPUsToUseForAudio() { return coresForAudio (usableCores()); }

// Channels "in_1", "in_2", "monitor_1", "in_3" leave the indices 0, 1 and 3: three mono inputs,
// then one stereo input from 0 and 1. The indices stay those of the device, so a skipped channel
// leaves a gap that no pair may span.
std::vector<te::WaveDeviceDescription> NqEngineBehaviour::describeInputs (const juce::StringArray& channelNames)
{
    std::vector<int> usable;
    for (int i = 0; i < channelNames.size(); ++i)
        if (!channelNames[i].startsWith ("monitor_"))
            usable.push_back (i);

    std::vector<te::WaveDeviceDescription> result;
    for (int channel : usable)
        result.push_back (te::WaveDeviceDescription::withNumChannels ({}, channel, 1, true));

    // Pairs don't overlap: 0, 1, 2 gives only 0 and 1. After a gap the search moves on by one, so
    // 0, 2, 3 still pairs 2 with 3. Writing the bound as i + 1 avoids size() - 1, which would wrap
    // round for an empty list.
    for (size_t i = 0; i + 1 < usable.size();)
    {
        if (usable[i + 1] == usable[i] + 1)
        {
            result.push_back (te::WaveDeviceDescription::withNumChannels ({}, usable[i], 2, true));
            i += 2;
        }
        else
        {
            ++i;
        }
    }
    return result;
}

std::vector<te::WaveDeviceDescription> NqEngineBehaviour::describeOutputs (int numChannels)
{
    std::vector<te::WaveDeviceDescription> result;
    // Five channels give the pairs 0-1 and 2-3; none or one gives an empty list.
    for (int first = 0; first + 1 < numChannels; first += 2)
        result.push_back (te::WaveDeviceDescription::withNumChannels ({}, first, 2, true));
    return result;
}

void NqEngineBehaviour::describeWaveDevices (std::vector<te::WaveDeviceDescription>& descriptions,
                                             juce::AudioIODevice& device, bool isInput)
{
    auto described = isInput ? describeInputs (device.getInputChannelNames())
                             : describeOutputs (device.getOutputChannelNames().size());
    descriptions.insert (descriptions.end(), described.begin(), described.end());
}

juce::File NqEngineBehaviour::newRecordingFile (const juce::File& folder, const juce::String& trackName,
                                                const juce::String& fileExtension)
{
    auto baseName = juce::File::createLegalFileName (trackName.trim());
    if (baseName.isEmpty())
        baseName = "Aufnahme";

    // "wav" and ".wav" both give ".wav"; an empty extension adds no dot.
    const auto suffix =
        fileExtension.isEmpty() || fileExtension.startsWithChar ('.') ? fileExtension : "." + fileExtension;
    auto file = folder.getChildFile (baseName + suffix);
    // Only looks for a free name and creates nothing, so two calls before the first file is
    // written return the same file.
    for (int number = 2; file.exists(); ++number)
        file = folder.getChildFile (baseName + " (" + juce::String (number) + ")" + suffix);
    return file;
}

juce::MidiMessageSequence NqEngineBehaviour::createPlaybackMidiSequence (const te::MidiList& list, te::MidiClip& clip,
                                                                         te::MidiList::TimeBase timeBase,
                                                                         bool generateMPE)
{
    return createSequenceWithArticulations (list, clip, timeBase, generateMPE);
}

juce::File NqEngineBehaviour::getFileForNewAudioRecording (te::AudioTrack& track, const juce::String& fileExtension)
{
    // The project service makes "Audio/Cache" the edit's temporary folder, so its parent is "Audio".
    const auto folder = track.edit.getTempDirectory (false).getParentDirectory();
    folder.createDirectory();
    return newRecordingFile (folder, track.getName(), fileExtension);
}
} // namespace nq::engine
