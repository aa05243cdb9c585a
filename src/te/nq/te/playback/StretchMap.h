#pragma once

#include "nq/te/playback/TimeStretcher.h"

#include <compare>
#include <vector>

namespace nq::te
{
class AudioClipBase;

/** How a stretched clip plays its source: which part of the decoded source is stretched to
    which part of the clip, through which key frames, at what pitch. Samples at the output rate;
    equal maps give equal audio, so the map is also the key under which that audio is kept. */
struct StretchMap
{
    /** Samples after the clip's start at which the stretched audio begins (the source starts later). */
    juce::int64 outputStart = 0;
    juce::int64 outputLength = 0;
    /** The part of the decoded source that is stretched. */
    juce::int64 sourceStart = 0, sourceLength = 0;
    /** Relative to sourceStart and outputStart; both increase. */
    std::vector<TimeStretcher::KeyFrame> keyFrames;
    double pitchSemitones = 0.0;

    bool isEmpty() const noexcept { return outputLength < 2 || sourceLength < 2; }
    auto operator<=> (const StretchMap&) const = default;
};

/** The map of a clip as it is now, for a source decoded at `sampleRate` that is
    `decodedSourceLength` samples long. Clip time turns into content time by the clip's speed, or,
    when it follows the edit's tempo, by the edit's beats over its loop info's tempo (tempo
    changes and ramps included); with warp on, content time is warped time, which the warp
    markers take back to source time section by section. The clip's offset is content time.
    Message thread (reads the edit). */
StretchMap buildStretchMap (const AudioClipBase&, juce::int64 decodedSourceLength, double sampleRate);
} // namespace nq::te
