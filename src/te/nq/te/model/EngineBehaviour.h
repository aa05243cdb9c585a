#pragma once

#include "nq/te/model/MidiList.h"
#include "nq/te/core/WaveDeviceDescription.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <vector>

namespace nq::te
{
class AudioTrack;
class MidiClip;

/** Policy the engine asks its host for. Every default is what a plain host wants;
    the application overrides a few. Called from any engine thread: keep no state. */
class EngineBehaviour
{
public:
    virtual ~EngineBehaviour() = default;

    /** True: plug-ins are scanned in a child process, so a crashing plug-in cannot
        take the program down. */
    virtual bool canScanPluginsOutOfProcess() { return false; }

    /** True: `describeWaveDevices` decides how devices split into wave inputs and outputs. */
    virtual bool isDescriptionOfWaveDevicesSupported() { return false; }

    /** Appends the wave inputs (or outputs) to make of the device. */
    virtual void describeWaveDevices (std::vector<WaveDeviceDescription>& descriptions, juce::AudioIODevice& device,
                                      bool isInput);

    /** How many cores render audio. */
    virtual int getNumberOfCPUsToUseForAudio();

    /** Where a new recording on the track goes; an empty file leaves it to the engine. */
    virtual juce::File getFileForNewAudioRecording (AudioTrack& track, const juce::String& fileExtension);

    /** The sequence a MIDI clip plays; the default is the list's own playback sequence. */
    virtual juce::MidiMessageSequence createPlaybackMidiSequence (const MidiList& list, MidiClip& clip,
                                                                  MidiList::TimeBase timeBase, bool generateMPE);

    /** False: the engine leaves its audio device closed until the host opens it. */
    virtual bool autoInitialiseDeviceManager() { return true; }

    /** True when a beat is one denominator note; false when a beat is always a quarter note. */
    virtual bool lengthOfOneBeatDependsOnTimeSignature() { return false; }
};
} // namespace nq::te
