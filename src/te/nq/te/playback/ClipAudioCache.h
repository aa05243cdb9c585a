#pragma once

#include "nq/te/playback/CacheConversionWorker.h"
#include "nq/te/playback/StreamedClipSource.h"
#include "nq/te/playback/StretchMap.h"
#include "nq/te/playback/StretchWorker.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <map>
#include <memory>
#include <set>
#include <tuple>

namespace nq::te
{
class ClipReadAhead;
class EngineBase;

/** A clip's source decoded for playback: at the output rate with the clip's speed applied
    (band-limited resampling), reversed when the clip plays backwards. */
using ClipAudio = std::shared_ptr<const juce::AudioBuffer<float>>;

/** A clip source as a plan plays it: decoded whole, or streamed from disk when it is long. */
struct ClipSource
{
    ClipAudio whole;
    std::shared_ptr<StreamedClipSource> stream;

    explicit operator bool() const noexcept { return whole != nullptr || stream != nullptr; }
    juce::int64 getLength() const noexcept
    {
        return whole != nullptr ? whole->getNumSamples() : stream != nullptr ? stream->getLength() : 0;
    }
};

/** Decodes clip sources on the message thread, before a plan that plays them is handed
    to the audio thread, so that the audio thread never reads a file. Sources are shared
    by every clip that plays them the same way, and dropped once no plan uses them.
    Stretching for playback runs on a worker thread instead (see getStretchedInBackground). */
class ClipAudioCache : private juce::AsyncUpdater
{
public:
    ClipAudioCache (EngineBase&, ClipReadAhead&);
    ~ClipAudioCache() override;

    /** Told on the message thread when stretched or converted audio asked for in the background is ready. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void stretchedAudioReady() = 0;
    };
    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    /** The engine's thread that reads streamed sources ahead of their players. */
    ClipReadAhead& getReadAhead() const noexcept { return readAhead; }

    /** The decoded source, or null when the file cannot be read. */
    ClipAudio get (const juce::File& file, double outputRate, double speedRatio, bool reversed);

    /** The source for playback: decoded whole (as get) when it lasts up to maxWholeSeconds at the
        output rate, else streamed. A streamed source that needs converting (other rate, speed, a
        compressed format) is converted once into a raw file in the engine's temporary folder,
        which goes with the source; otherwise it is read straight from the file. Empty when the
        file cannot be read. With inBackground, that conversion runs on a worker thread and the source
        is empty until it is ready (listeners hear then), or for good once it was cancelled (until the
        file is forgotten). */
    ClipSource getForPlayback (const juce::File& file, double outputRate, double speedRatio, bool reversed,
                               bool inBackground = false);

    /** The conversions running in the background: how many, and how far the running one is. */
    CacheConversionWorker::Progress getConversionProgress() const;
    /** Stops every conversion in the background; its clips stay silent until their file is forgotten. */
    void cancelConversions();
    /** Heard on the worker's thread after each converted chunk (a test holds the conversion in step
        with it). Takes effect for the conversions after the next idle moment. */
    void setConversionStep (CacheConversionWorker::Step);

    /** The longest source (in seconds at the output rate) decoded whole for playback; longer
        ones stream from disk. Applies to sources asked for from now on. */
    void setMaxWholeSeconds (double seconds) noexcept { maxWholeSeconds = seconds; }
    double getMaxWholeSeconds() const noexcept { return maxWholeSeconds; }

    /** The source (decoded at the output rate, reversed when asked) stretched as the map says;
        null when the file cannot be read or the map is empty. Stretching takes a while: it is
        done once per map and kept like the decoded sources. */
    ClipAudio getStretched (const juce::File& file, double outputRate, bool reversed, const StretchMap& map);
    /** As getStretched when the audio is ready; otherwise the worker is asked to make it (decoding
        the file too when needed) and null comes back at once. `clip` names who asks: a newer map of
        the same clip replaces its request still waiting. Listeners hear when audio is ready. */
    ClipAudio getStretchedInBackground (const juce::String& clip, const juce::File& file, double outputRate,
                                        bool reversed, const StretchMap& map);

    /** The stretched audio a clip was last given and the sample of it heard at the clip's start,
        while a plan still plays it; a clip whose new audio is not ready plays this meanwhile. */
    struct LastStretched
    {
        ClipAudio audio;
        juce::int64 sourceStart = 0;
    };
    LastStretched getLastStretched (const juce::String& clip) const;
    void setLastStretched (const juce::String& clip, const ClipAudio&, juce::int64 sourceStart);

    /** Moves the workers' finished audio (stretched, converted) in and tells the listeners. Runs by
        itself on the message thread after each job; call it directly where no message loop runs. */
    void deliverFinishedStretches();
    /** Waits until the workers have nothing to do; false when the time ran out first. Any thread. */
    bool waitForStretching (int timeoutMs);
    /** True while stretched audio is being made in the background. */
    bool isStretching() const { return worker != nullptr && worker->isBusy(); }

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
        bool operator<(const StretchKey& other) const
        {
            return std::tie (source, map) < std::tie (other.source, other.map);
        }
    };

    EngineBase& engine;
    ClipReadAhead& readAhead;
    double maxWholeSeconds = 30.0;
    std::map<Key, ClipAudio> sources;
    std::map<Key, std::shared_ptr<StreamedClipSource>> streams;
    std::map<StretchKey, ClipAudio> stretched;
    struct Remembered
    {
        std::weak_ptr<const juce::AudioBuffer<float>> audio; // kept alive by the plans only
        juce::int64 sourceStart = 0;
    };
    std::map<juce::String, Remembered> lastStretched;
    std::map<juce::String, StretchKey> requested; // by clip: the map last handed to the worker
    std::map<juce::String, ClipAudio> delivered; // by clip: kept from purging until the clip asks again
    std::unique_ptr<StretchWorker> worker; // made when first needed
    struct Converting
    {
        Key key;
        juce::File destination;
        int numChannels = 0;
        juce::int64 length = 0;
    };
    std::map<juce::String, Converting> converting; // by job: what the conversion worker makes
    std::set<Key> cancelledConversions, failedConversions;
    std::map<Key, std::shared_ptr<StreamedClipSource>> convertedUnclaimed; // kept from purging until a plan asks
    int nextConversion = 0;
    CacheConversionWorker::Step conversionStep;
    std::unique_ptr<CacheConversionWorker> conversions; // made when first needed
    juce::ListenerList<Listener> listeners;

    void handleAsyncUpdate() override { deliverFinishedStretches(); }

    ClipAudio decode (const juce::File&, double outputRate, double speedRatio, bool reversed);
    /** A stream, or none when the file is decoded whole; `queued` when its conversion went to the worker. */
    std::shared_ptr<StreamedClipSource> openStream (const Key&, const juce::File&, bool inBackground, bool& queued);
    void deliverFinishedConversions();
};

/** Resamples every channel by the ratio (output rate / input rate) with a band-limited
    converter. */
juce::AudioBuffer<float> resampleBuffer (const juce::AudioBuffer<float>& input, double ratio);
} // namespace nq::te
