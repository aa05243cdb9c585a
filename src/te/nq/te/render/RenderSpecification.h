#pragma once

#include "nq/core/Error.h"
#include "nq/te/model/EditItemID.h"
#include "nq/te/render/Renderer.h"
#include "nq/te/core/TimeRange.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

namespace nq::te
{
class Edit;
class EngineBase;

/** The file formats a render writes. */
enum class RenderFormat
{
    wav = 0,
    aiff = 1,
    flac = 2,
    ogg = 3,
    mp3 = 4
};

/** What a render should produce: range, file, format and its settings, and what is heard. */
struct RenderSpecification
{
    TimeRange range;
    RenderFormat format = RenderFormat::wav;
    double sampleRate = 44100.0;
    int blockSize = 512;
    /** 16, 24 or 32 (32-bit float, WAV only); lossy formats ignore it. */
    int bitDepth = 24;
    /** Index into the format's quality options. */
    int quality = 0;
    bool dither = false;
    /** Renders on past the range's end until silence, 10 s at most. */
    bool renderTail = true;
    bool normalisePeak = false, normaliseLoudness = false;
    /** dBFS for peak, LUFS for loudness. */
    float normaliseLevel = 0.0f;
    float truePeakCeilingDb = -1.0f;
    /** Two channels: the only layout the mix has. */
    int numChannels = 2;
    bool usePlugins = true, useMasterPlugins = true;
    /** Each listed track is rendered with the tracks that play into it (a group with its
        members); side-chain sources of those tracks run muted. */
    bool includeTracksFeedingListed = false;
    /** None: the whole mix. */
    juce::Array<EditItemID> tracks;
    juce::File destinationFile;
};

/** A render ready to run: the renderer's parameters, the tracks to keep muted while it
    runs, and its description. */
struct PlannedRenderJob
{
    Renderer::Parameters parameters;
    juce::String description;
    juce::Array<EditItemID> tracksToMute;

    Edit& getEdit() const { return *parameters.edit; }
    const juce::File& getDestinationFile() const noexcept { return parameters.destFile; }
};

/** The writer for the format, or null when there is none (MP3 without the LAME encoder). */
juce::AudioFormat* getRenderFormat (EngineBase&, RenderFormat);

/** Fails with the reason (English; invalid request, or not available for a missing encoder) when these render settings
    cannot be rendered. */
core::Result<void> validateRenderSpecification (Edit&, const RenderSpecification&);

/** The job for valid render settings; null when they are not valid. */
std::unique_ptr<PlannedRenderJob> createRenderJob (Edit&, const RenderSpecification&);

/** Render settings for each listed track, each writing the track's name (made a legal file
    name, numbered from 2 when an earlier stem took it) with the format's extension into
    the folder. */
std::vector<RenderSpecification> createPerTrackSpecifications (Edit&, const RenderSpecification&,
                                                               const juce::File& folder);
} // namespace nq::te
