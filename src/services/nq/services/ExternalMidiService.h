#pragma once

namespace nq::services
{
class ProjectService;
class TrackService;
class TransportService;

/** Tracks that drive external MIDI instruments. So far only what the program's start needs:
    it is created with the services it works with. Message thread only. */
class ExternalMidiService
{
public:
    ExternalMidiService (ProjectService& projectService, TrackService& trackService, TransportService& transportService)
        : project (projectService), tracks (trackService), transport (transportService)
    {
    }

    ExternalMidiService (const ExternalMidiService&) = delete;
    ExternalMidiService& operator= (const ExternalMidiService&) = delete;

private:
    [[maybe_unused]] ProjectService& project;
    [[maybe_unused]] TrackService& tracks;
    [[maybe_unused]] TransportService& transport;
};
} // namespace nq::services
