/*
 * Checks render settings and turns them into a job the renderer can run. createRenderJob validates
 * first, then fills Renderer::Parameters, translating track IDs into positions among all tracks
 * and listing the side-chain sources to mute. createPerTrackSpecifications splits one set of
 * settings into one per listed track without validating them; that happens when a job is made from
 * each result.
 */
#include "nq/te/render/RenderSpecification.h"

#include "nq/te/core/AudioFileFormatManager.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/EngineBase.h"
#include "nq/te/render/LAMEManager.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/TrackFreeze.h"
#include "nq/te/model/TrackUtilities.h"

#include <set>

namespace nq::te
{
namespace
{
juce::String extensionFor (RenderFormat format)
{
    switch (format)
    {
        case RenderFormat::aiff: return ".aiff";
        case RenderFormat::flac: return ".flac";
        case RenderFormat::ogg: return ".ogg";
        case RenderFormat::mp3: return ".mp3";
        // WAV leaves the switch, so a value outside the enum gets an extension too.
        case RenderFormat::wav: break;
    }
    return ".wav";
}

// For these formats the bit depth check is skipped, 16 is passed on as the depth and dither stays
// off.
bool isLossy (RenderFormat f) { return f == RenderFormat::ogg || f == RenderFormat::mp3; }

/** The tracks heard for the listed ones: each with what feeds it when asked. */
std::set<AudioTrack*> tracksHeard (Edit& edit, const RenderSpecification& spec)
{
    // A set, because a track can be listed itself and also feed another listed one.
    std::set<AudioTrack*> heard;
    for (auto id : spec.tracks)
        if (auto* t = findAudioTrackForID (edit, id))
        {
            heard.insert (t);
            if (spec.includeTracksFeedingListed)
                for (auto* feeder : getTracksFeeding (*t))
                    heard.insert (feeder);
        }
    return heard;
}
} // namespace

juce::AudioFormat* getRenderFormat (EngineBase& engine, RenderFormat format)
{
    auto& formats = engine.getAudioFileFormatManager();
    switch (format)
    {
        case RenderFormat::wav: return formats.getWavFormat();
        case RenderFormat::aiff: return formats.getAiffFormat();
        case RenderFormat::flac: return formats.getFlacFormat();
        case RenderFormat::ogg: return formats.getOggFormat();
        // LAME is registered at each request, just before the lookup; the other formats are only
        // looked up.
        case RenderFormat::mp3: LAMEManager::registerAudioFormat (formats); return formats.getLameFormat();
    }
    return nullptr;
}

// The first failed check decides the message. An empty track list passes, as it stands for the
// whole mix.
core::Result<void> validateRenderSpecification (Edit& edit, const RenderSpecification& spec)
{
    const auto refuse = [] (const char* reason) { return core::fail (core::ErrorCode::invalidRequest, reason); };
    if (spec.range.isEmpty())
        return refuse ("The range to render is empty.");
    if (spec.destinationFile == juce::File())
        return refuse ("No destination file was given.");
    if (getRenderFormat (edit.engine, spec.format) == nullptr)
        return core::fail (core::ErrorCode::notAvailable, spec.format == RenderFormat::mp3
                                                              ? "MP3 is not available: the LAME encoder was not found."
                                                              : "The format is not available.");
    if (!isLossy (spec.format))
    {
        if (spec.bitDepth != 16 && spec.bitDepth != 24 && spec.bitDepth != 32)
            return refuse ("The bit depth must be 16, 24 or 32.");
        if (spec.bitDepth == 32 && spec.format != RenderFormat::wav)
            return refuse ("32-bit float is only available for WAV.");
    }
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(spec.sampleRate >= 8000.0 && spec.sampleRate <= 384000.0))
        return refuse ("The sample rate must be between 8000 and 384000 Hz.");
    if (spec.format == RenderFormat::mp3 && spec.sampleRate != 32000.0 && spec.sampleRate != 44100.0 &&
        spec.sampleRate != 48000.0)
        return refuse ("MP3 can be written at 32000, 44100 or 48000 Hz.");
    if (spec.blockSize <= 0 || spec.blockSize > 65536)
        return refuse ("The block size must be between 1 and 65536.");
    if (spec.numChannels != 2)
        return refuse ("Only stereo can be rendered.");
    for (auto id : spec.tracks)
        if (findAudioTrackForID (edit, id) == nullptr)
            return refuse ("A track to render is not in the project.");
    return {};
}

// The reason for a refusal is dropped here; a caller who wants to show it calls
// validateRenderSpecification itself.
std::unique_ptr<PlannedRenderJob> createRenderJob (Edit& edit, const RenderSpecification& spec)
{
    if (!validateRenderSpecification (edit, spec))
        return {};

    auto job = std::make_unique<PlannedRenderJob>();
    auto& p = job->parameters;
    // Replaces the whole struct, so it must come before the single fields are set.
    p = Renderer::Parameters (edit);
    p.destFile = spec.destinationFile;
    p.audioFormat = getRenderFormat (edit.engine, spec.format);
    // The renderer's disk space estimate also uses this depth: 16 counts as 2 bytes per sample,
    // halved for a compressed format.
    p.bitDepth = isLossy (spec.format) ? 16 : spec.bitDepth;
    p.sampleRateForAudio = spec.sampleRate;
    p.blockSizeForAudio = spec.blockSize;
    p.time = spec.range;
    p.usePlugins = spec.usePlugins;
    p.useMasterPlugins = spec.useMasterPlugins;
    p.ditheringEnabled = spec.dither && spec.bitDepth < 32 && !isLossy (spec.format);
    p.quality = spec.quality;
    p.renderTail = spec.renderTail;
    p.normalisePeak = spec.normalisePeak;
    // Peak wins when both are asked for.
    p.normaliseLoudness = spec.normaliseLoudness && !spec.normalisePeak;
    p.normaliseLevel = spec.normaliseLevel;
    p.truePeakCeilingDb = spec.truePeakCeilingDb;

    // Without listed tracks no bit is set, which the renderer takes as all tracks.
    if (!spec.tracks.isEmpty())
    {
        // Bits are indexes into getAllTracks: the third track sets bit 2. The render task looks
        // them up in a fresh list when it is built, so the track order must not change before
        // then. A side-chain source that is itself heard must not be muted, hence the check
        // against this set.
        auto heard = tracksHeard (edit, spec);
        auto all = getAllTracks (edit);
        for (auto* t : heard)
            p.tracksToDo.setBit (all.indexOf (t));

        // side-chain sources of what is heard run along, silent
        for (auto* t : heard)
            for (auto& v : t->getPluginList().getPluginStates())
                if (auto* source = findAudioTrackForID (edit, EditItemID::fromVar (v[IDs::sidechainSourceID])))
                    if (heard.count (source) == 0)
                        job->tracksToMute.addIfNotAlreadyThere (source->getItemID());
    }
    job->description = "Render " + spec.destinationFile.getFileName();
    return job;
}

std::vector<RenderSpecification> createPerTrackSpecifications (Edit& edit, const RenderSpecification& spec,
                                                               const juce::File& folder)
{
    std::vector<RenderSpecification> result;
    juce::StringArray taken;
    for (auto id : spec.tracks)
    {
        auto* track = findAudioTrackForID (edit, id);
        if (track == nullptr)
            continue;
        auto base = juce::File::createLegalFileName (track->getName()).trim();
        // Replaced before numbering, so two tracks without a usable name become "Track" and "Track
        // 2".
        if (base.isEmpty() || base.containsOnly ("."))
            base = "Track";
        auto name = base;
        // Ignores case, since "Bass.wav" and "bass.wav" are one file on some file systems. Tracks
        // named "Kick", "Kick 2" and "Kick" give "Kick", "Kick 2" and "Kick 3". Files already in
        // the folder are not looked at.
        for (int n = 2; taken.contains (name, true); ++n)
            name = base + " " + juce::String (n);
        taken.add (name);

        // The copy keeps includeTracksFeedingListed, so a group's stem can still contain its
        // members.
        auto stem = spec;
        stem.tracks = { id };
        stem.destinationFile = folder.getChildFile (name + extensionFor (spec.format));
        result.push_back (std::move (stem));
    }
    return result;
}
} // namespace nq::te
