/*
 * Renumbers a reader's channels without copying samples. wavOrderFromVorbisOrder supplies the
 * table, reorderChannels checks its size and wraps the source, and each read then hands the source
 * a rearranged list of destination pointers, so the decoder writes directly into the right
 * buffers.
 */
#include "nq/audioread/ChannelOrder.h"

#include "nq/audioread/HeaderCheck.h"

#include <array>

namespace nq::audioread
{
namespace
{
class ReorderedChannelsReader final : public juce::AudioFormatReader
{
public:
    ReorderedChannelsReader (std::unique_ptr<juce::AudioFormatReader> reader, std::vector<int> channelOrder)
        : juce::AudioFormatReader (nullptr, reader->getFormatName()), source (std::move (reader)),
          order (std::move (channelOrder))
    {
        sampleRate = source->sampleRate;
        lengthInSamples = source->lengthInSamples;
        numChannels = source->numChannels;
        bitsPerSample = source->bitsPerSample;
        usesFloatingPointData = source->usesFloatingPointData;
        metadataValues = source->metadataValues;
    }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        // every source channel gets the destination of the channel taken from it, or none
        std::array<int*, maxChannels> sourceDest {};
        // For six channels order[3] is 5, so the source's last channel writes into destination 3.
        // Source channels nobody asked for keep a null pointer, which tells the reader to skip
        // them.
        for (int ch = 0; ch < numDestChannels && ch < (int)order.size(); ++ch)
            sourceDest[(size_t)order[(size_t)ch]] = destChannels[ch];
        // The full source count is passed, not numDestChannels: two channels asked of a
        // six-channel file come from source channels 0 and 2, and the second lies beyond a count
        // of two.
        const bool ok = source->readSamples (sourceDest.data(), (int)order.size(), startOffsetInDestBuffer,
                                             startSampleInFile, numSamples);
        // asked for more channels than there are: those stay silent, as the framework's readers leave them
        for (int ch = (int)order.size(); ch < numDestChannels; ++ch)
            if (destChannels[ch] != nullptr)
                std::fill_n (destChannels[ch] + startOffsetInDestBuffer, numSamples, 0);
        return ok;
    }

private:
    std::unique_ptr<juce::AudioFormatReader> source;
    std::vector<int> order;
};
} // namespace

std::vector<int> wavOrderFromVorbisOrder (int numChannels)
{
    switch (numChannels)
    {
        case 3: return { 0, 2, 1 };
        case 5: return { 0, 2, 1, 3, 4 };
        case 6: return { 0, 2, 1, 5, 3, 4 };
        case 7: return { 0, 2, 1, 6, 5, 3, 4 };
        case 8: return { 0, 2, 1, 7, 5, 6, 3, 4 };
        default: return {};
    }
}

std::unique_ptr<juce::AudioFormatReader> reorderChannels (std::unique_ptr<juce::AudioFormatReader> source,
                                                          std::vector<int> order)
{
    // The null test must come before numChannels is read. The limit of maxChannels matches the
    // fixed array in readSamples.
    if (order.empty() || source == nullptr || order.size() != source->numChannels || order.size() > (size_t)maxChannels)
        return source;
    return std::make_unique<ReorderedChannelsReader> (std::move (source), std::move (order));
}
} // namespace nq::audioread
