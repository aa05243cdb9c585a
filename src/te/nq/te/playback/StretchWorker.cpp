/*
 * Runs each job in two steps: take the source that came with it or decode the file, then stretch
 * the part its map names. The result carries the job back, so whoever takes it can tell which clip
 * and map it belongs to.
 */
#include "nq/te/playback/StretchWorker.h"

#include <algorithm>
#include <limits>

namespace nq::te
{
StretchWorker::StretchWorker (Decoder d)
    : decode (std::move (d)), jobs ("Stretch worker", [this] (Job job) { return runJob (std::move (job)); })
{
}

StretchWorker::~StretchWorker() { jobs.stop(); }

void StretchWorker::add (Job job)
{
    // only a clip's latest map matters
    const auto clip = job.clip;
    jobs.add (std::move (job), [&clip] (const Job& waiting) { return waiting.clip == clip; });
}

StretchWorker::Result StretchWorker::runJob (Job job)
{
    Result result;
    result.decoded = job.decoded != nullptr ? job.decoded : decode (job.file, job.outputRate, job.reversed);
    if (result.decoded != nullptr)
        result.stretched = stretch (job.map, *result.decoded, job.outputRate);
    result.job = std::move (job);
    return result;
}

StretchWorker::Audio StretchWorker::stretch (const StretchMap& map, const juce::AudioBuffer<float>& source,
                                             double outputRate)
{
    constexpr juce::int64 maxOutput = (juce::int64)1 << 30;
    // The stretcher takes int positions, so this check must come before the casts below. A map
    // that fails it gives a null pointer rather than silence, as does a source that could not be
    // decoded.
    if (map.isEmpty() || map.sourceStart < 0 || map.sourceStart + map.sourceLength > source.getNumSamples() ||
        map.sourceLength > std::numeric_limits<int>::max() || map.outputLength > maxOutput)
        return {};
    return std::make_shared<const juce::AudioBuffer<float>> (
        TimeStretcher::stretch (source, (int)map.sourceStart, (int)map.sourceLength, (int)map.outputLength,
                                map.keyFrames, map.pitchSemitones, outputRate));
}
} // namespace nq::te
