#include "StretchedClipAudio.h"

#include "AudioClipBase.h"

namespace nq::te
{
StretchedClipAudio prepareStretchedClip (const AudioClipBase& clip, ClipAudioCache& cache, double sampleRate)
{
    // the length from the header: an unchanged clip finds its audio without decoding the file again
    auto info = clip.getWaveInfo();
    if (!info.wasParsedOk || info.lengthInSamples > ClipAudioCache::maxSourceSamples)
        return {};
    auto file = clip.getOriginalFile();
    auto decodedLength = ClipAudioCache::decodedLength (info.lengthInSamples, info.sampleRate, sampleRate, 1.0);
    auto map = buildStretchMap (clip, decodedLength, sampleRate);
    return { cache.getStretched (file, sampleRate, clip.getIsReversed(), map), -map.outputStart };
}
} // namespace nq::te
