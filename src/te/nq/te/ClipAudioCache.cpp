/*
 * Turns audio files into whole in-memory buffers at the output rate and shares them between
 * callers. get looks up a key of path, modification time, rate, speed and direction, and decodes
 * on a miss. Entries stay until purgeUnused or forget drops them.
 */
#include "ClipAudioCache.h"

#include "AudioFileFormatManager.h"
#include "Engine.h"

#include <samplerate.h>

#include <cmath>

namespace nq::te
{
ClipAudioCache::ClipAudioCache (Engine& e) : engine (e) {}

ClipAudio ClipAudioCache::get (const juce::File& file, double outputRate, double speedRatio, bool reversed)
{
    // Written as a negated comparison so that a NaN rate is rejected too.
    if (!file.existsAsFile() || !(outputRate > 0.0) || !std::isfinite (speedRatio) || speedRatio <= 0.0)
        return {};
    // A file changed on disk gets a new key, so its old audio is not returned.
    Key key { file.getFullPathName(), file.getLastModificationTime().toMilliseconds(), outputRate, speedRatio, reversed };
    if (auto found = sources.find (key); found != sources.end())
        return found->second;
    auto decoded = decode (file, outputRate, speedRatio, reversed);
    // Failures are not stored, so the next call tries the file again.
    if (decoded != nullptr)
        sources[key] = decoded;
    return decoded;
}

void ClipAudioCache::purgeUnused()
{
    // A count of one means the map holds the last reference.
    for (auto it = sources.begin(); it != sources.end();)
        if (it->second.use_count() == 1)
            it = sources.erase (it);
        else
            ++it;
}

ClipAudio ClipAudioCache::decode (const juce::File& file, double outputRate, double speedRatio, bool reversed)
{
    auto reader = engine.getAudioFileFormatManager().createReaderFor (file);
    if (reader == nullptr || reader->sampleRate <= 0.0 || reader->numChannels <= 0 || reader->lengthInSamples <= 0 || reader->lengthInSamples > maxSourceSamples)
        return {};

    auto numChannels = (int)juce::jmin (reader->numChannels, 2u);
    auto length = (int)reader->lengthInSamples;
    juce::AudioBuffer<float> raw (numChannels, length);
    if (!reader->read (&raw, 0, length, 0, true, numChannels > 1))
        return {};

    // Output frames per source frame: 48000 Hz at speed 2 into 48000 Hz gives 0.5, half the
    // length.
    auto ratio = outputRate / (reader->sampleRate * speedRatio);
    auto result = std::make_shared<juce::AudioBuffer<float>> (std::abs (ratio - 1.0) < 1.0e-12 ? std::move (raw)
                                                                                               : resampleBuffer (raw, ratio));
    if (reversed)
        result->reverse (0, result->getNumSamples());
    return result;
}

juce::AudioBuffer<float> resampleBuffer (const juce::AudioBuffer<float>& input, double ratio)
{
    auto inLength = input.getNumSamples();
    // Rounds up to keep a partial last frame: 3 frames at 0.5 give 2.
    auto outLength = (int)std::ceil (inLength * ratio);
    juce::AudioBuffer<float> output (input.getNumChannels(), juce::jmax (1, outLength));
    // Frames the converter does not fill stay silent.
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
void ClipAudioCache::forget (const juce::File& file)
{
    auto path = file.getFullPathName();
    // Removes every rate, speed and direction stored for the path; buffers already handed out live
    // on with their holders.
    for (auto it = sources.begin(); it != sources.end();)
        it = it->first.path == path ? sources.erase (it) : std::next (it);
}
} // namespace nq::te
