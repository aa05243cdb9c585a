/*
 * Folds files of more than two channels into stereo while they are read. downmixToStereo hands
 * narrow readers straight back and wraps wider ones in a DownmixReader, which works out its gains
 * once and then, on each read, fetches all source channels into a scratch buffer and sums them
 * into the two sides. The scratch buffer is kept between reads, so reads on one instance must not
 * overlap.
 */
#include "nq/te/playback/StereoDownmix.h"

namespace nq::te
{
namespace
{
constexpr float minus3dB = 0.70710678f;

class DownmixReader final : public juce::AudioFormatReader
{
public:
    // The base class is initialised before reader is moved from, and source is declared before
    // gains, so both initialisers see a live reader. Reordering the members would break the gains.
    explicit DownmixReader (std::unique_ptr<juce::AudioFormatReader> reader)
        : juce::AudioFormatReader (nullptr, reader->getFormatName()), source (std::move (reader)),
          gains (stereoDownmixGains ((int)source->numChannels))
    {
        sampleRate = source->sampleRate;
        lengthInSamples = source->lengthInSamples;
        numChannels = 2;
        bitsPerSample = 32;
        usesFloatingPointData = true;
        metadataValues = source->metadataValues;
    }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        // This zeroes the part beyond the file's end and shortens numSamples to what is left,
        // which may be nothing.
        clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile,
                                           numSamples, lengthInSamples);
        if (numSamples <= 0)
            return true;
        if (scratch.getNumSamples() < numSamples)
            scratch.setSize ((int)source->numChannels, numSamples, false, false, true);
        const bool ok = source->read (&scratch, 0, numSamples, startSampleInFile, true, true);
        for (int side = 0; side < numDestChannels && side < 2; ++side)
        {
            if (destChannels[side] == nullptr)
                continue;
            // The int pointers carry floats, as usesFloatingPointData announces to callers.
            auto* out = reinterpret_cast<float*> (destChannels[side]) + startOffsetInDestBuffer;
            std::fill (out, out + numSamples, 0.0f);
            // The sum is not scaled down: six channels can give a side 1 + 0.707 + 0.707 = 2.41
            // times full scale, which float samples can hold.
            for (size_t ch = 0; ch < gains.size(); ++ch)
                if (const float g = side == 0 ? gains[ch].first : gains[ch].second; g != 0.0f)
                    juce::FloatVectorOperations::addWithMultiply (out, scratch.getReadPointer ((int)ch), g, numSamples);
        }
        return ok;
    }

private:
    std::unique_ptr<juce::AudioFormatReader> source;
    std::vector<std::pair<float, float>> gains;
    juce::AudioBuffer<float> scratch;
};
} // namespace

std::vector<std::pair<float, float>> stereoDownmixGains (int numChannels)
{
    std::vector<std::pair<float, float>> g ((size_t)std::max (0, numChannels), { 0.0f, 0.0f });
    if (numChannels <= 0)
        return g;
    if (numChannels == 1)
        return { { 1.0f, 1.0f } };
    // From here on there are at least two channels, so both indexes exist.
    g[0] = { 1.0f, 0.0f };
    g[1] = { 0.0f, 1.0f };
    const std::pair centre { minus3dB, minus3dB }, left { minus3dB, 0.0f }, right { 0.0f, minus3dB },
        none { 0.0f, 0.0f };
    switch (numChannels)
    {
        case 2: break;
        case 3: g[2] = centre; break;
        case 4: g[2] = left, g[3] = right; break;
        case 5: g[2] = centre, g[3] = left, g[4] = right; break;
        case 6: g[2] = centre, g[3] = none, g[4] = left, g[5] = right; break;
        case 8: g[2] = centre, g[3] = none, g[4] = left, g[5] = right, g[6] = left, g[7] = right; break;
        default:
            // With seven channels, indexes 2, 4 and 6 go left and 3 and 5 go right.
            for (int ch = 2; ch < numChannels; ++ch)
                g[(size_t)ch] = ch % 2 == 0 ? left : right;
    }
    return g;
}

juce::String downmixLayoutName (int numChannels)
{
    if (numChannels <= 2)
        return {};
    if (numChannels == 6)
        return "5.1";
    if (numChannels == 8)
        return "7.1";
    // The number is put in after translation, so a translated text can place it where its grammar
    // wants it.
    return TRANS ("{count} channels").replace ("{count}", juce::String (numChannels));
}

std::unique_ptr<juce::AudioFormatReader> downmixToStereo (std::unique_ptr<juce::AudioFormatReader> source)
{
    if (source == nullptr || source->numChannels <= 2)
        return source;
    return std::make_unique<DownmixReader> (std::move (source));
}
} // namespace nq::te
