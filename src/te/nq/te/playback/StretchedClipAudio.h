#pragma once

#include "nq/te/playback/ClipAudioCache.h"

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
    from any play position, in playback and renders alike. Message thread.
    With `inBackground` (live playback) the stretching runs on the cache's worker: until it is
    done the clip gets what it was given before (or nothing), and the cache's listeners hear
    when a new plan can play it. Renders wait for it. */
StretchedClipAudio prepareStretchedClip (const AudioClipBase&, ClipAudioCache&, double sampleRate,
                                         bool inBackground = false);
} // namespace nq::te
