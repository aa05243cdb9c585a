#pragma once

#include "nq/services/timeline/TransportService.h"

#include "nq/core/Error.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <vector>

namespace nq::te
{
class AudioTrack;
}

namespace nq::services
{
class ProjectService;
class TrackService;

/** Channel, program (-1 none) and bank (-1 none) of an external MIDI track. */
struct ExternalMidiSettings
{
    int channel = 1;
    int program = -1;
    int bank = -1;
};

/** Tracks whose MIDI goes to a hardware or software MIDI output: creates them, keeps their
    channel, program and bank in track properties and sends the program selection to the
    device on every change and each time playback starts. Message thread only. */
class ExternalMidiService : private TransportService::Listener
{
public:
    ExternalMidiService (ProjectService& projectService, TrackService& trackService,
                         TransportService& transportService);
    ~ExternalMidiService() override;

    ExternalMidiService (const ExternalMidiService&) = delete;
    ExternalMidiService& operator= (const ExternalMidiService&) = delete;

    /** Empty unless the track is an external MIDI track. */
    std::optional<ExternalMidiSettings> getSettings (const te::AudioTrack&) const;
    core::Result<te::AudioTrack*> createMidiTrack (const juce::String& name);
    core::Result<void> setChannel (te::AudioTrack&, int channel);
    /** Program -1..127 and bank -1..16383; -1 clears. */
    core::Result<void> setProgram (te::AudioTrack&, int program, int bank);
    /** Bank select (when a bank is set) and program change; nothing without a program. */
    static std::vector<juce::MidiMessage> programMessages (const ExternalMidiSettings&);
    void sendProgram (te::AudioTrack&);
    void sendAllPrograms();

private:
    void transportStateChanged() override;

    ProjectService& project;
    TrackService& tracks;
    TransportService& transport;
    bool wasPlaying = false;
};
} // namespace nq::services
