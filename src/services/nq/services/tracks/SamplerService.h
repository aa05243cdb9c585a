#pragma once

#include "nq/core/Error.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace nq::te
{
class AudioTrack;
class ExternalPlugin;
} // namespace nq::te

namespace nq::plugins
{
class SamplerProcessor;
}

namespace nq::services
{
class PluginService;
class ProjectService;
class TrackService;

/** A sample a sampler track plays: one-shot on its note, or chromatic around it as root. */
struct SamplerRegion
{
    juce::File file; // absolute, normally inside the project's "Audio" folder
    int note = 60;
    bool chromatic = false;
};

/** Sampler tracks: the regions a track keeps, the SFZ file written from them into the
    project's "Sampler" folder, and the samples copied into the project first. Message
    thread only. */
class SamplerService
{
public:
    SamplerService (ProjectService& projectToUse, TrackService& tracksToUse, PluginService& pluginsToUse)
        : project (projectToUse), tracks (tracksToUse), plugins (pluginsToUse)
    {
    }

    SamplerService (const SamplerService&) = delete;
    SamplerService& operator= (const SamplerService&) = delete;

    /** The track keeps a region list (even an empty one). */
    bool isSamplerTrack (const te::AudioTrack&) const;
    std::vector<SamplerRegion> getRegions (const te::AudioTrack&) const;
    /** Into whatever undo step is open. */
    void storeRegions (te::AudioTrack&, const std::vector<SamplerRegion>&);

    /** The SFZ text of the regions, sample paths relative to the folder ("\n" line ends). */
    static juce::String createSfz (const std::vector<SamplerRegion>&, const juce::File& sfzFolder);
    /** The SFZ file of a sampler track: "Sampler/<track name>-<track id>.sfz" in the project. */
    juce::File getSfzFile (const te::AudioTrack&) const;
    /** Writes the track's SFZ file from the regions (CRLF, UTF-8 without byte-order mark). */
    core::Result<juce::File> writeSfz (const te::AudioTrack&, const std::vector<SamplerRegion>&) const;

    /** The sample itself when it lies in the project's "Audio" folder and its path reads back
        safely from an SFZ line; else a copy there under a free name. */
    core::Result<juce::File> copyIntoProject (const juce::File& sample) const;

    /** Characters a sample path may not hold in an SFZ line: they would read back as other
        opcodes, a header, another file or a comment. */
    static bool isSafeInSfz (const juce::String& path);

    /** Stores the regions, then writes the SFZ and loads it into the track's Plendra (an
        empty list unloads it instead). */
    core::Result<void> writeAndLoad (te::AudioTrack&, const std::vector<SamplerRegion>&);
    /** An instrument track whose Plendra plays this SFZ file as it is; an empty name takes the file's. */
    core::Result<te::AudioTrack*> createTrackFromSfz (const juce::File& sfz, const juce::String& trackName);
    /** A sampler track playing the sample chromatically from note 60, or with no sample an
        empty drum kit. */
    core::Result<te::AudioTrack*> createSamplerTrack (const juce::File& sample);
    /** Puts the sample on the note as a one-shot, replacing what the note and any chromatic
        sample had; one undo step. */
    core::Result<void> assignSample (te::AudioTrack&, const juce::File& sample, int note);
    core::Result<void> removeSample (te::AudioTrack&, int note);

private:
    struct Sampler
    {
        te::ExternalPlugin* plugin = nullptr;
        plugins::SamplerProcessor* processor = nullptr;
    };

    /** The first Plendra in the track's chain. */
    static std::optional<Sampler> findSampler (te::AudioTrack&);
    /** The identifier of the catalogue's Plendra (the last when several match). */
    std::optional<juce::String> findSamplerIdentifier() const;

    ProjectService& project;
    TrackService& tracks;
    PluginService& plugins;
};
} // namespace nq::services
