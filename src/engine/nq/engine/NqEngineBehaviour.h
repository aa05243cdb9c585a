#pragma once

#include "nq/te/model/EngineBehaviour.h"
#include "nq/te/model/MidiList.h"

namespace nq::engine
{
/** The program's engine policy: scans plug-ins in a child process, splits audio devices
    into mono and stereo inputs and stereo outputs, leaves cores to the user interface and
    writes recordings into the project's "Audio" folder. Keeps no state: the engine calls
    it from any of its threads. */
class NqEngineBehaviour : public te::EngineBehaviour
{
public:
    bool canScanPluginsOutOfProcess() override { return true; }
    bool isDescriptionOfWaveDevicesSupported() override { return true; }
    void describeWaveDevices (std::vector<te::WaveDeviceDescription>& descriptions, juce::AudioIODevice& device,
                              bool isInput) override;
    int getNumberOfCPUsToUseForAudio() override;
    juce::File getFileForNewAudioRecording (te::AudioTrack& track, const juce::String& fileExtension) override;
    /** Plays the articulations of the clip's track's expression map. */
    juce::MidiMessageSequence createPlaybackMidiSequence (const te::MidiList& list, te::MidiClip& clip,
                                                          te::MidiList::TimeBase timeBase, bool generateMPE) override;

    /** The cores the audio engine uses on a system with that many: all of them up to 4
        below 6 cores, else all but two. The system's cores are those the program may use. */
    static int coresForAudio (int systemCores) noexcept;
    /** The cores the calling thread may run on, which are those the program was started on. */
    static int usableCores();

    /** The wave inputs of a device with these input channel names: one mono input per usable
        channel ("monitor_" channels are not), then one stereo input per adjacent usable pair. */
    static std::vector<te::WaveDeviceDescription> describeInputs (const juce::StringArray& channelNames);

    /** One stereo output per channel pair; an odd last channel gets none. */
    static std::vector<te::WaveDeviceDescription> describeOutputs (int numChannels);

    /** A file for a new recording in the folder, named after the track ("Aufnahme" when the
        name is blank), numbered " (2)", " (3)" ... when taken. */
    static juce::File newRecordingFile (const juce::File& folder, const juce::String& trackName,
                                        const juce::String& fileExtension);
};
} // namespace nq::engine
