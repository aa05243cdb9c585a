#pragma once

#include <juce_core/juce_core.h>
#include <sndfile.h>

#include <vector>

namespace nq::test
{
/** Writes the samples (interleaved when channels > 1) through libsndfile. */
inline bool writeWithSndfile (const juce::File& file, int format, int rate, const std::vector<float>& samples,
                              int channels = 1)
{
    SF_INFO info {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    auto* sf = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    if (sf == nullptr)
        return false;
    const auto frames = (sf_count_t)samples.size() / channels;
    const auto written = sf_writef_float (sf, samples.data(), frames);
    sf_close (sf);
    return written == frames;
}

/** Frames libsndfile decodes from the file, read to the end in order; -1 when it refuses the file. */
inline sf_count_t decodedFrames (const juce::File& file)
{
    SF_INFO info {};
    auto* sf = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info);
    if (sf == nullptr)
        return -1;
    std::vector<float> block ((size_t)(4096 * std::max (1, info.channels)));
    sf_count_t total = 0;
    for (sf_count_t got; (got = sf_readf_float (sf, block.data(), 4096)) > 0;)
        total += got;
    sf_close (sf);
    return total;
}

/** Channel 0 of everything libsndfile decodes from the file, in order. */
inline std::vector<float> decodedChannelZero (const juce::File& file)
{
    SF_INFO info {};
    auto* sf = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info);
    std::vector<float> samples;
    if (sf == nullptr)
        return samples;
    std::vector<float> block ((size_t)(4096 * std::max (1, info.channels)));
    for (sf_count_t got; (got = sf_readf_float (sf, block.data(), 4096)) > 0;)
        for (sf_count_t i = 0; i < got; ++i)
            samples.push_back (block[(size_t)(i * info.channels)]);
    sf_close (sf);
    return samples;
}
} // namespace nq::test
