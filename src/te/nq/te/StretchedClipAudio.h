#pragma once

#include "ClipAudioCache.h"

namespace nq::te
{
class AudioClipBase;

/** A stretched clip's audio as the plan plays it. */
struct StretchedClipAudio
{
    /** Null when the source cannot be read or no part of it falls inside the clip. */
    ClipAudio audio;
    /** Sample of `audio` heard at the clip's start (negative: the audio begins later). */
    juce::int64 sourceStart = 0;
};

/** Decodes and stretches the clip's source for playback at `sampleRate`, through the cache
    (an unchanged clip is stretched once). The whole clip is stretched before the plan reaches
    the audio thread, so the stretcher's delay is already taken out and a clip sounds on time
    from any play position, in playback and renders alike. Message thread. */
StretchedClipAudio prepareStretchedClip (const AudioClipBase&, ClipAudioCache&, double sampleRate);
} // namespace nq::te
