// The AIFF and AIFC header: every chunk the framework's reader parses checked against the file.
#include "nq/audioread/HeaderCheck.h"

#include <cmath>

namespace nq::audioread::detail
{
namespace
{
/** The sound chunk size sox writes when it cannot seek back to fill in the real one (writing to a
    pipe): the audio runs to the end. */
constexpr std::int64_t streamedSoundSize = 0x7F000008;

/** The 80-bit extended float of a COMM chunk's sample rate; 0 for anything not positive and finite. */
double extendedToDouble (const std::uint8_t* p)
{
    const int exponent = (int)(be16 (p) & 0x7FFF);
    const auto mantissa = (std::uint64_t)be32 (p + 2) << 32 | be32 (p + 6);
    if ((p[0] & 0x80) != 0 || exponent == 0x7FFF || mantissa == 0)
        return 0.0;
    return std::ldexp ((double)mantissa, exponent - 16383 - 63);
}
} // namespace

core::Result<HeaderFacts> checkAiff (const GuardedFileStream& file)
{
    const auto fileSize = file.fileSize();
    std::uint8_t form[12];
    if (!file.readAt (0, form, sizeof (form)))
        return refuse (TRANS ("the file is too short for its header"));
    HeaderFacts facts;
    // AIFC's compressed and little-endian kinds are decoded by libsndfile; plain AIFF by the framework.
    facts.decoder = isTag (form + 8, "AIFC") ? HeaderFacts::Decoder::sndfile : HeaderFacts::Decoder::aiff;

    bool haveCommon = false, haveData = false;
    int channels = 0, bits = 0;
    double rate = 0.0;
    std::int64_t dataBytes = 0;
    std::int64_t at = 12;
    while (at + 8 <= fileSize)
    {
        std::uint8_t chunk[8];
        if (!file.readAt (at, chunk, sizeof (chunk)))
            break;
        const std::int64_t size = be32 (chunk + 4);
        const auto start = at + 8;
        if (isTag (chunk, "SSND"))
        {
            std::uint8_t offset[8] {};
            file.readAt (start, offset, sizeof (offset));
            dataBytes = std::max<std::int64_t> (0, std::min (size, fileSize - start) - 8 - (std::int64_t)be32 (offset));
            haveData = true;
            if (start + size > fileSize)
            {
                facts.cutShort = size != streamedSoundSize;
                break;
            }
        }
        else if (start + size > fileSize)
        {
            if (!isTag (chunk, "APPL") && !isTag (chunk, "ID3 "))
                facts.decoder = HeaderFacts::Decoder::sndfile;
            break;
        }
        else if (isTag (chunk, "COMM"))
        {
            std::uint8_t common[18] {};
            if (size < 18 || !file.readAt (start, common, sizeof (common)))
                return refuse (TRANS ("the format chunk is damaged"));
            haveCommon = true;
            channels = (int)be16 (common);
            bits = (int)be16 (common + 6);
            rate = extendedToDouble (common + 8);
            if (facts.decoder == HeaderFacts::Decoder::aiff && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            {
                if (bits < 1 || bits > 32)
                    return refuse (TRANS ("the sample size of {bits} bits is not supported")
                                       .replace ("{bits}", juce::String (bits)));
                facts.decoder = HeaderFacts::Decoder::sndfile; // sizes between whole bytes
            }
        }
        else if ((isTag (chunk, "MARK") || isTag (chunk, "COMT") || isTag (chunk, "INST") || isTag (chunk, "basc")) &&
                 size > (1 << 20))
            facts.decoder = HeaderFacts::Decoder::sndfile;
        at = start + size + (size & 1);
    }

    if (!haveCommon)
        return refuse (TRANS ("the header has no format chunk"));
    if (auto problem = checkRateAndChannels (rate, channels); problem.isNotEmpty())
        return refuse (problem);
    if (!haveData)
        return refuse (TRANS ("the file holds no audio data"));
    const auto frameBytes = std::max<std::int64_t> (1, (std::int64_t)channels * ((bits + 7) / 8));
    facts.maxFrames = facts.decoder == HeaderFacts::Decoder::aiff ? dataBytes / frameBytes : dataBytes * 8;
    return facts;
}
} // namespace nq::audioread::detail
