#pragma once

#include "StretchMap.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <map>
#include <memory>
#include <tuple>

namespace nq::te
{
class Engine;

/** A clip's source decoded for playback: at the output rate with the clip's speed applied
    (band-limited resampling), reversed when the clip plays backwards. */
using ClipAudio = std::shared_ptr<const juce::AudioBuffer<float>>;

/** Decodes clip sources on the message thread, before a plan that plays them is handed
    to the audio thread, so that the audio thread never reads a file. Sources are shared
    by every clip that plays them the same way, and dropped once no plan uses them. */
class ClipAudioCache
{
public:
    explicit ClipAudioCache (Engine&);

    /** The decoded source, or null when the file cannot be read. */
    ClipAudio get (const juce::File& file, double outputRate, double speedRatio, bool reversed);

    /** The source (decoded at the output rate, reversed when asked) stretched as the map says;
        null when the file cannot be read or the map is empty. Stretching takes a while: it is
        done once per map and kept like the decoded sources. */
    ClipAudio getStretched (const juce::File& file, double outputRate, bool reversed, const StretchMap& map);
    /** Forgets every source decoded from this file (it was written anew); whoever holds
        one keeps it. */
    void forget (const juce::File&);

    /** Forgets the sources that nothing outside the cache holds. */
    void purgeUnused();

    /** Samples per channel of a file's decoded source, known before decoding it. */
    static juce::int64 decodedLength (juce::int64 fileSamples, double fileRate, double outputRate, double speedRatio);

    /** Longest source decoded, in samples per channel (longer files play as silence). */
    static constexpr juce::int64 maxSourceSamples = (juce::int64)1 << 30;

private:
    struct Key
    {
        juce::String path;
        juce::int64 modified;
        double outputRate, speedRatio;
        bool reversed;
        auto tie() const { return std::tie (path, modified, outputRate, speedRatio, reversed); }
        bool operator<(const Key& other) const { return tie() < other.tie(); }
    };

    struct StretchKey
    {
        Key source;
        StretchMap map;
        bool operator<(const StretchKey& other) const { return std::tie (source, map) < std::tie (other.source, other.map); }
    };

    Engine& engine;
    std::map<Key, ClipAudio> sources;
    std::map<StretchKey, ClipAudio> stretched;

    ClipAudio decode (const juce::File&, double outputRate, double speedRatio, bool reversed);
};

/** Resamples every channel by the ratio (output rate / input rate) with a band-limited
    converter. */
juce::AudioBuffer<float> resampleBuffer (const juce::AudioBuffer<float>& input, double ratio);
} // namespace nq::te
