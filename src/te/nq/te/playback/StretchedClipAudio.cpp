/*
 * Turns a clip's current state into a stretch map and asks the cache for the matching audio,
 * either waiting for it or leaving it to the worker.
 */
#include "nq/te/playback/StretchedClipAudio.h"

#include "nq/te/model/AudioClipBase.h"

namespace nq::te
{
StretchedClipAudio prepareStretchedClip (const AudioClipBase& clip, ClipAudioCache& cache, double sampleRate,
                                         bool inBackground)
{
    // the length from the header: an unchanged clip finds its audio without decoding the file again
    auto info = clip.getWaveInfo();
    if (!info.wasParsedOk || info.lengthInSamples > ClipAudioCache::maxSourceSamples)
        return {};
    auto file = clip.getOriginalFile();
    auto decodedLength = ClipAudioCache::decodedLength (info.lengthInSamples, info.sampleRate, sampleRate, 1.0);
    auto map = buildStretchMap (clip, decodedLength, sampleRate);
    if (!inBackground)
        return { cache.getStretched (file, sampleRate, clip.getIsReversed(), map), -map.outputStart };

    auto id = clip.itemID.toString();
    if (auto audio = cache.getStretchedInBackground (id, file, sampleRate, clip.getIsReversed(), map))
    {
        // Audio and offset are kept as a pair: an outputStart of 480 gives -480, so the sound
        // begins 480 samples into the clip.
        cache.setLastStretched (id, audio, -map.outputStart);
        return { std::move (audio), -map.outputStart };
    }
    // The older audio comes with its own offset, since the new map's start need not fit it.
    auto before = cache.getLastStretched (id);
    return { std::move (before.audio), before.sourceStart };
}
} // namespace nq::te
