/*
 * Turns clip files into audio at the output rate and keeps the results in maps keyed by path,
 * modification time, rate, speed and direction, so equal requests share one buffer or stream.
 * Short sources are decoded whole, long ones become streams, and stretched audio is made from a
 * whole source and a map. Slow jobs can go to two workers, whose results wait until an async
 * update calls deliverFinishedStretches, which files them and tells the listeners. The maps have
 * no lock, so they belong to the message thread. purgeUnused drops what only the maps still hold.
 */
#include "nq/te/playback/ClipAudioCache.h"

#include "nq/te/playback/StereoDownmix.h"

#include "nq/te/core/AudioFileFormatManager.h"
#include "nq/te/model/EngineBase.h"
#include "nq/te/core/TemporaryFileManager.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace nq::te
{
ClipAudioCache::ClipAudioCache (EngineBase& e, ClipReadAhead& r) : engine (e), readAhead (r) {}

ClipAudioCache::~ClipAudioCache()
{
    worker.reset(); // joins its thread before anything it calls goes
    conversions.reset();
    // What is left here was never delivered, so no stream owns these files yet. They can be
    // deleted only after the conversion worker is gone, as it could still be writing one of them.
    for (const auto& [job, entry] : converting)
        entry.destination.deleteFile();
    // Comes last because either worker can trigger an update until it has been destroyed.
    cancelPendingUpdate();
}

ClipAudio ClipAudioCache::get (const juce::File& file, double outputRate, double speedRatio, bool reversed)
{
    if (!file.existsAsFile() || !(outputRate > 0.0) || !std::isfinite (speedRatio) || speedRatio <= 0.0)
        return {};
    // The modification time is part of the key, so a file written anew misses its old entries and
    // is decoded again.
    Key key { file.getFullPathName(), file.getLastModificationTime().toMilliseconds(), outputRate, speedRatio,
              reversed };
    if (auto found = sources.find (key); found != sources.end())
        return found->second;
    auto decoded = decode (file, outputRate, speedRatio, reversed);
    if (decoded != nullptr)
        sources[key] = decoded;
    return decoded;
}

ClipSource ClipAudioCache::getForPlayback (const juce::File& file, double outputRate, double speedRatio, bool reversed,
                                           bool inBackground)
{
    if (!file.existsAsFile() || !(outputRate > 0.0) || !std::isfinite (speedRatio) || speedRatio <= 0.0)
        return {};
    Key key { file.getFullPathName(), file.getLastModificationTime().toMilliseconds(), outputRate, speedRatio,
              reversed };
    if (auto found = sources.find (key); found != sources.end())
        return { found->second, {} };
    if (auto found = streams.find (key); found != streams.end())
    {
        // From here on the stream lives only as long as a caller holds it: without this second
        // reference, purgeUnused drops it once the count is back to one.
        convertedUnclaimed.erase (key);
        return { {}, found->second };
    }
    // silent while its cache file is being written, and after the user stopped that
    if (cancelledConversions.contains (key) ||
        std::any_of (converting.begin(), converting.end(),
                     [&key] (const auto& c) { return !(c.second.key < key) && !(key < c.second.key); }))
        return {};

    // openStream returns null in two cases, and queued tells them apart: true means the worker is
    // converting and the clip stays silent for now, false means the source has to be decoded
    // whole. A key whose conversion failed before goes straight to whole decoding, so it isn't
    // converted again on each request.
    bool queued = false;
    auto stream = failedConversions.contains (key) ? nullptr : openStream (key, file, inBackground, queued);
    if (queued)
        return {};
    if (stream == nullptr)
        return { get (file, outputRate, speedRatio, reversed), {} };
    streams[key] = stream;
    return { {}, stream };
}

std::shared_ptr<StreamedClipSource> ClipAudioCache::openStream (const Key& key, const juce::File& file,
                                                                bool inBackground, bool& queued)
{
    const double outputRate = key.outputRate, speedRatio = key.speedRatio;
    const bool reversed = key.reversed;
    std::unique_ptr<juce::AudioFormatReader> reader (engine.getAudioFileFormatManager().createReaderFor (file));
    if (reader == nullptr || reader->sampleRate <= 0.0 || reader->numChannels <= 0 || reader->lengthInSamples <= 0 ||
        reader->lengthInSamples > maxSourceSamples)
        return {};
    auto length = decodedLength (reader->lengthInSamples, reader->sampleRate, outputRate, speedRatio);
    // At 48000 Hz and the default 30 seconds the limit is 1440000 samples: a source of exactly
    // that length is decoded whole, one sample more is streamed.
    if (length <= (juce::int64) (maxWholeSeconds * outputRate))
        return {};

    auto numChannels = (int)juce::jmin (reader->numChannels, 2u);
    // Output samples per file sample. A 48000 Hz file at double speed and 48000 Hz output gives
    // 48000 / (48000 * 2) = 0.5, so half as many samples come out.
    auto ratio = outputRate / (reader->sampleRate * speedRatio);
    // uncompressed files read any stretch exactly as a whole read would; others are decoded once
    auto exact = reader->getFormatName() == "WAV file" || reader->getFormatName() == "AIFF file";
    if (exact)
    {
        // a header claiming more than the file holds (cut short, or made so) plays what is there:
        // beyond it a whole decode hears silence too, and no huge cache file is written
        auto bytesPerFrame = (juce::int64)reader->numChannels * (juce::int64)reader->bitsPerSample / 8;
        // A 16-bit stereo frame takes 2 * 16 / 8 = 4 bytes, so a file of 4000000 bytes whose
        // header claims 5000000 frames is cut to 1000000. The length has to be worked out again,
        // as the stream and the cache file are both made for it. The choice between whole and
        // streamed is not made again.
        if (bytesPerFrame > 0 && reader->lengthInSamples > file.getSize() / bytesPerFrame)
        {
            reader->lengthInSamples = juce::jmax<juce::int64> (1, file.getSize() / bytesPerFrame);
            length = decodedLength (reader->lengthInSamples, reader->sampleRate, outputRate, speedRatio);
        }
    }
    // More channels than a stereo track plays are mixed down, not dropped.
    reader = downmixToStereo (std::move (reader));
    // Only an uncompressed file at ratio 1 is read in place. A compressed one gets a cache file
    // even when its rate and speed already match.
    if (std::abs (ratio - 1.0) < 1.0e-12 && exact)
        return std::make_shared<StreamedClipSource> (std::move (reader), numChannels, length, reversed);

    auto cacheFile = engine.getTemporaryFileManager().getUniqueTempFile ("clipcache", ".f32");
    if (inBackground)
    {
        // an hour of audio takes many seconds to convert: the clip plays once its cache file is written
        if (conversions == nullptr)
        {
            conversions = std::make_unique<CacheConversionWorker> (conversionStep);
            conversions->setOnFinished ([this] { triggerAsyncUpdate(); });
        }
        const auto job = juce::String (++nextConversion);
        // Entered before the job is handed over, so getForPlayback finds the key here and doesn't
        // queue the same conversion twice. The job's name is a running number, which
        // deliverFinishedConversions uses to find this entry again.
        converting[job] = { key, cacheFile, numChannels, length };
        conversions->add (
            { job, std::shared_ptr<juce::AudioFormatReader> (std::move (reader)), ratio, cacheFile, length },
            file.getFileName());
        queued = true;
        return {};
    }
    auto written = writeConvertedCacheFile (*reader, ratio, cacheFile);
    // A cache file of another length than promised would not fit the stream made for it, so it is
    // deleted and the caller decodes the source whole instead.
    if (written != length)
    {
        cacheFile.deleteFile();
        return {};
    }
    return std::make_shared<StreamedClipSource> (cacheFile, numChannels, length, reversed);
}

ClipAudio ClipAudioCache::getStretched (const juce::File& file, double outputRate, bool reversed, const StretchMap& map)
{
    if (map.isEmpty() || !file.existsAsFile() || !(outputRate > 0.0))
        return {};
    StretchKey key {
        { file.getFullPathName(), file.getLastModificationTime().toMilliseconds(), outputRate, 1.0, reversed }, map
    };
    if (auto found = stretched.find (key); found != stretched.end())
        return found->second;

    // Goes through get at speed 1, so the unstretched source is cached too and a second map of the
    // same file needs no new decoding.
    auto source = get (file, outputRate, 1.0, reversed);
    auto result = source != nullptr ? StretchWorker::stretch (map, *source, outputRate) : ClipAudio();
    if (result != nullptr)
        stretched[key] = result;
    return result;
}

ClipAudio ClipAudioCache::getStretchedInBackground (const juce::String& clip, const juce::File& file, double outputRate,
                                                    bool reversed, const StretchMap& map)
{
    if (map.isEmpty() || !file.existsAsFile() || !(outputRate > 0.0))
        return {};
    Key sourceKey { file.getFullPathName(), file.getLastModificationTime().toMilliseconds(), outputRate, 1.0,
                    reversed };
    StretchKey key { sourceKey, map };
    // The clip is asking again, so its last delivery no longer needs protection from purgeUnused.
    // If that audio still fits, the lookup below hands it out and the caller's reference keeps it
    // alive.
    delivered.erase (clip);
    if (auto found = stretched.find (key); found != stretched.end())
        return found->second;
    // Plans may ask again and again while a job is under way; the same map for the same clip is
    // not queued twice.
    if (auto asked = requested.find (clip);
        asked != requested.end() && !(asked->second < key) && !(key < asked->second))
        return {};

    if (worker == nullptr)
    {
        worker = std::make_unique<StretchWorker> ([this] (const juce::File& f, double rate, bool backwards)
                                                  { return decode (f, rate, 1.0, backwards); });
        worker->setOnFinished ([this] { triggerAsyncUpdate(); });
    }
    requested[clip] = key;
    // A source that is already decoded travels with the job. Otherwise the job carries null and
    // the worker decodes the file through the function given above.
    auto decoded = sources.find (sourceKey);
    worker->add ({ clip, file, sourceKey.modified, outputRate, reversed, map,
                   decoded != sources.end() ? decoded->second : ClipAudio() });
    return {};
}

CacheConversionWorker::Progress ClipAudioCache::getConversionProgress() const
{
    return conversions != nullptr ? conversions->getProgress() : CacheConversionWorker::Progress {};
}

void ClipAudioCache::cancelConversions()
{
    if (conversions != nullptr)
        conversions->cancelAll();
}

void ClipAudioCache::setConversionStep (CacheConversionWorker::Step step)
{
    // A worker takes its step when it is made, so an idle one is dropped here and the next
    // conversion makes a new one with the new step. A busy worker is left alone and keeps the old
    // step.
    conversionStep = std::move (step);
    if (conversions != nullptr && conversions->waitUntilIdle (0))
        conversions.reset();
}

void ClipAudioCache::deliverFinishedConversions()
{
    if (conversions == nullptr)
        return;
    bool anyReady = false;
    for (auto& result : conversions->takeFinished())
    {
        const auto found = converting.find (result.job.key);
        if (found == converting.end())
            continue;
        // A copy, because erasing the map element on the next line would leave a reference
        // dangling.
        const auto entry = found->second;
        converting.erase (found);
        const juce::File source (entry.key.path);
        // a file written anew while it converted gave a cache nobody should hear
        if (!result.written || source.getLastModificationTime().toMilliseconds() != entry.key.modified)
        {
            entry.destination.deleteFile();
            // a failed conversion is decoded whole next time, as without the worker
            if (result.cancelled)
                cancelledConversions.insert (entry.key);
            else if (!result.written)
                failedConversions.insert (entry.key);
            // A failed or outdated conversion also wakes the listeners, so that they ask again: a
            // failed one is then decoded whole, and an outdated one is looked up under the file's
            // new modification time. A cancelled one wakes nobody, as asking again would only
            // return silence.
            anyReady = anyReady || !result.cancelled;
            continue;
        }
        // Held by two maps on purpose: the use count of 2 keeps purgeUnused from dropping the
        // stream before a plan has asked for it.
        streams[entry.key] = convertedUnclaimed[entry.key] = std::make_shared<StreamedClipSource> (
            entry.destination, entry.numChannels, entry.length, entry.key.reversed);
        anyReady = true;
    }
    if (anyReady)
        listeners.call ([] (Listener& l) { l.stretchedAudioReady(); });
}

void ClipAudioCache::deliverFinishedStretches()
{
    // Cancelled before the results are taken, not after: a job that ends during this call then
    // triggers a new update instead of having its own one cancelled.
    cancelPendingUpdate();
    deliverFinishedConversions();
    if (worker == nullptr)
        return;
    auto results = worker->takeFinished();
    bool anyReady = false;
    for (auto& result : results)
    {
        auto& job = result.job;
        // Built from the modification time the job was queued with, not the file's present one, so
        // that it equals the key getStretchedInBackground stored.
        Key sourceKey { job.file.getFullPathName(), job.fileModified, job.outputRate, 1.0, job.reversed };
        StretchKey key { sourceKey, job.map };
        // Cleared only if the clip still wants this very map; a newer request stays on record.
        // This happens before the checks below, so a clip whose job failed can ask again.
        if (auto asked = requested.find (job.clip);
            asked != requested.end() && !(asked->second < key) && !(key < asked->second))
            requested.erase (asked);
        // a file written anew while its job ran gave audio nobody should hear
        if (result.stretched == nullptr || job.file.getLastModificationTime().toMilliseconds() != job.fileModified)
            continue;
        // A source decoded meanwhile on the message thread is kept, so that clips already playing
        // it and later ones share one buffer.
        if (result.decoded != nullptr && sources.find (sourceKey) == sources.end())
            sources[sourceKey] = result.decoded;
        stretched[key] = result.stretched;
        delivered[job.clip] = result.stretched;
        anyReady = true;
    }
    if (anyReady)
        listeners.call ([] (Listener& l) { l.stretchedAudioReady(); });
}

bool ClipAudioCache::waitForStretching (int timeoutMs)
{
    // Worked out first, so that the stretch worker is waited for even when conversions ran out of
    // time. Each worker gets the full timeout: with 500 ms the call can take up to 1000 ms.
    const bool converted = conversions == nullptr || conversions->waitUntilIdle (timeoutMs);
    return (worker == nullptr || worker->waitUntilIdle (timeoutMs)) && converted;
}

ClipAudioCache::LastStretched ClipAudioCache::getLastStretched (const juce::String& clip) const
{
    // Only a weak reference is kept, so audio comes back null once no one else holds that buffer.
    if (auto found = lastStretched.find (clip); found != lastStretched.end())
        return { found->second.audio.lock(), found->second.sourceStart };
    return {};
}

void ClipAudioCache::setLastStretched (const juce::String& clip, const ClipAudio& audio, juce::int64 sourceStart)
{
    lastStretched[clip] = { audio, sourceStart };
}

void ClipAudioCache::purgeUnused()
{
    std::erase_if (lastStretched, [] (const auto& entry) { return entry.second.audio.expired(); });
    // A use count of 1 means only this map holds the audio. A result just delivered counts 2
    // because delivered holds it as well, so it survives until its clip asks again.
    for (auto it = stretched.begin(); it != stretched.end();)
        if (it->second.use_count() == 1)
            it = stretched.erase (it);
        else
            ++it;
    for (auto it = sources.begin(); it != sources.end();)
        if (it->second.use_count() == 1)
            it = sources.erase (it);
        else
            ++it;
    // a streamed source's cache file goes with it
    std::erase_if (streams, [] (const auto& entry) { return entry.second.use_count() == 1; });
}

// Uses none of the cache's maps and has to stay that way: the stretch worker calls it from its own
// thread, while the message thread may be changing them.
ClipAudio ClipAudioCache::decode (const juce::File& file, double outputRate, double speedRatio, bool reversed)
{
    auto reader = downmixToStereo (engine.getAudioFileFormatManager().createReaderFor (file));
    if (reader == nullptr || reader->sampleRate <= 0.0 || reader->numChannels <= 0 || reader->lengthInSamples <= 0 ||
        reader->lengthInSamples > maxSourceSamples)
        return {};

    // the decoded length too must fit a buffer: a slow clip of a low-rate file grows by the ratio
    if (decodedLength (reader->lengthInSamples, reader->sampleRate, outputRate, speedRatio) > maxSourceSamples)
        return {};
    auto numChannels = (int)juce::jmin (reader->numChannels, 2u);
    // The cast can't overflow, as maxSourceSamples (1 << 30) is below the largest int.
    auto length = (int)reader->lengthInSamples;
    juce::AudioBuffer<float> raw (numChannels, length);
    if (!reader->read (&raw, 0, length, 0, true, numChannels > 1))
        return {};

    auto ratio = outputRate / (reader->sampleRate * speedRatio);
    auto result = std::make_shared<juce::AudioBuffer<float>> (
        std::abs (ratio - 1.0) < 1.0e-12 ? std::move (raw) : resampleBuffer (raw, ratio));
    jassert (result->getNumSamples() == decodedLength (length, reader->sampleRate, outputRate, speedRatio));
    // Reversed after resampling, so position 0 of the result is the end of the file.
    if (reversed)
        result->reverse (0, result->getNumSamples());
    return result;
}

juce::int64 ClipAudioCache::decodedLength (juce::int64 fileSamples, double fileRate, double outputRate,
                                           double speedRatio)
{
    auto ratio = outputRate / (fileRate * speedRatio);
    if (!std::isfinite (ratio) || ratio <= 0.0 || fileSamples <= 0)
        return 0;
    // Rounded up, as resampleBuffer does, since openStream and decode rely on both agreeing. For
    // example 100 samples from 44100 to 48000 Hz give 108.84, so 109. A ratio within 1.0e-12 of 1
    // counts as no conversion and keeps the file's length.
    return std::abs (ratio - 1.0) < 1.0e-12
               ? fileSamples
               : juce::jmax<juce::int64> (1, (juce::int64)std::ceil ((double)fileSamples * ratio));
}

juce::AudioBuffer<float> resampleBuffer (const juce::AudioBuffer<float>& input, double ratio)
{
    auto inLength = input.getNumSamples();
    const auto wanted = std::ceil (inLength * ratio);
    // Written as a negation so that a NaN also ends here instead of reaching the cast to int.
    if (!(wanted <= (double)std::numeric_limits<int>::max()))
        return {}; // no buffer holds it; the caller hears nothing rather than the program aborting
    auto outLength = (int)wanted;
    juce::AudioBuffer<float> output (input.getNumChannels(), juce::jmax (1, outLength));
    output.clear();
    for (int ch = 0; ch < input.getNumChannels(); ++ch)
    {
        SRC_DATA data {};
        data.data_in = input.getReadPointer (ch);
        data.input_frames = inLength;
        data.data_out = output.getWritePointer (ch);
        data.output_frames = outLength;
        data.src_ratio = ratio;
        // the whole file at once: no state to carry between calls
        if (src_simple (&data, SRC_SINC_MEDIUM_QUALITY, 1) != 0)
            output.clear (ch, 0, output.getNumSamples());
    }
    return output;
}
// Matches by path alone, so entries of every rate, speed, direction and modification time go.
// Clearing the cancelled and failed sets lets the file be converted again at the next request.
void ClipAudioCache::forget (const juce::File& file)
{
    auto path = file.getFullPathName();
    for (auto it = sources.begin(); it != sources.end();)
        it = it->first.path == path ? sources.erase (it) : std::next (it);
    for (auto it = stretched.begin(); it != stretched.end();)
        it = it->first.source.path == path ? stretched.erase (it) : std::next (it);
    std::erase_if (streams, [&path] (const auto& entry) { return entry.first.path == path; });
    std::erase_if (convertedUnclaimed, [&path] (const auto& entry) { return entry.first.path == path; });
    std::erase_if (cancelledConversions, [&path] (const Key& key) { return key.path == path; });
    std::erase_if (failedConversions, [&path] (const Key& key) { return key.path == path; });
}
} // namespace nq::te
