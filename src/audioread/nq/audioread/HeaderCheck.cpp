#include "nq/audioread/HeaderCheck.h"

#include "nq/audioread/ChunkLengths.h"

#include <algorithm>

#include <cmath>
#include <cstring>

namespace nq::audioread
{
namespace detail
{
juce::String tagText (const std::uint8_t* p)
{
    juce::String text;
    for (int i = 0; i < 4; ++i)
        text << (p[i] >= 32 && p[i] < 127 ? (char)p[i] : '?');
    return text;
}
} // namespace detail

namespace
{
using namespace detail;

/** True for an MPEG audio frame header: sync, and no reserved version, layer, bit rate or rate. */
bool isMpegFrameHeader (const std::uint8_t* p)
{
    return p[0] == 0xFF && (p[1] & 0xE0) == 0xE0 && ((p[1] >> 3) & 3) != 1 && ((p[1] >> 1) & 3) != 0 &&
           (p[2] >> 4) != 15 && ((p[2] >> 2) & 3) != 3;
}

/** Sony Wave64, whose header libsndfile checks: its chunks are a 16-byte GUID and an 8-byte size
    counting both, each starting on 8 bytes; the audio's GUID begins with "data". */
HeaderFacts checkWave64 (const GuardedFileStream& file)
{
    const auto fileSize = file.fileSize();
    HeaderFacts facts { HeaderFacts::Decoder::sndfile, fileSize };
    std::int64_t at = 40;
    for (int walked = 0; walked < maxChunksWalked && at + 24 <= fileSize; ++walked)
    {
        std::uint8_t head[24];
        if (!file.readAt (at, head, sizeof (head)))
            break;
        const auto size = le64 (head + 16);
        if (isTag (head, "data"))
        {
            facts.cutShort = size > (std::uint64_t) (fileSize - at);
            break;
        }
        if (size < 24 || size > (std::uint64_t) (fileSize - at))
            break;
        at += (std::int64_t) ((size + 7) & ~std::uint64_t { 7 });
    }
    return facts;
}

/** The most zero bytes skipped after a tag: taggers pad by a few kilobytes to rewrite the tag in place. */
constexpr std::int64_t maxZeroPadding = 1 << 20;

/** The first byte from `from` on that is not zero, looking no further than maxZeroPadding. */
std::int64_t pastZeroPadding (const GuardedFileStream& file, std::int64_t from)
{
    std::uint8_t block[4096];
    const auto end = std::min (file.fileSize(), from + maxZeroPadding);
    for (auto at = from; at < end;)
    {
        const auto count = (size_t)std::min<std::int64_t> (end - at, sizeof (block));
        if (!file.readAt (at, block, count))
            break;
        for (size_t i = 0; i < count; ++i)
            if (block[i] != 0)
                return at + (std::int64_t)i;
        at += (std::int64_t)count;
    }
    return from;
}
} // namespace

juce::String checkRateAndChannels (double sampleRate, int channels)
{
    if (channels <= 0)
        return TRANS ("the header gives no channels");
    if (channels > maxChannels)
        return TRANS ("the header gives {count} channels").replace ("{count}", juce::String (channels));
    if (!std::isfinite (sampleRate) || sampleRate < minSampleRate || sampleRate > maxSampleRate)
        return TRANS ("the sample rate of {rate} Hz is outside 8 kHz to 384 kHz")
            .replace (
                "{rate}",
                juce::String (std::isfinite (sampleRate) ? (juce::int64)std::clamp (sampleRate, -1.0e15, 1.0e15) : 0));
    return {};
}

core::Result<HeaderFacts> checkHeader (const GuardedFileStream& file)
{
    const auto fileSize = file.fileSize();
    std::uint8_t head[16] {};
    if (fileSize < 12 || !file.readAt (0, head, (size_t)std::min<std::int64_t> (fileSize, sizeof (head))))
        return refuse (TRANS ("the file is too short for its header"));
    if ((isTag (head, "RIFF") || isTag (head, "RIFX") || isTag (head, "RF64")) && isTag (head + 8, "WAVE"))
        return checkRiff (file);
    if (isTag (head, "FORM") && (isTag (head + 8, "AIFF") || isTag (head + 8, "AIFC")))
        return checkAiff (file);
    if (isTag (head, "riff") && fileSize >= 40)
        return checkWave64 (file);
    if (isTag (head, "wvpk"))
        return refuse (TRANS ("it is a WavPack file, which is not supported"));
    if (isTag (head, "OggS"))
        return checkOgg (file);
    if (isTag (head, "caff") && be16 (head + 4) == 1)
        return checkCaf (file);

    std::int64_t start = 0;
    if (std::memcmp (head, "ID3", 3) == 0) // a tag before the audio, its size in 7-bit bytes
    {
        start = 10 + ((std::int64_t) (head[6] & 0x7F) << 21 | (head[7] & 0x7F) << 14 | (head[8] & 0x7F) << 7 |
                      (head[9] & 0x7F));
        if ((head[5] & 0x10) != 0)
            start += 10;
        if (start + 4 > fileSize)
            return refuse (TRANS ("a header block runs past the end of the file"));
    }
    std::uint8_t first[4] {};
    file.readAt (start, first, sizeof (first));
    if (isTag (first, "fLaC"))
        return checkFlac (file, start);
    // MPEG audio: the first frame within a little of the start (encoders put padding there), past
    // any zeros a tagger left after its tag.
    const auto pastPadding = start > 0 ? pastZeroPadding (file, start) : start;
    std::vector<std::uint8_t> window ((size_t)std::min<std::int64_t> (fileSize - pastPadding, 4096));
    if (file.readAt (pastPadding, window.data(), window.size()))
        for (size_t i = 0; i + 4 <= window.size(); ++i)
            if (isMpegFrameHeader (window.data() + i))
            {
                auto facts = checkMpeg (file, pastPadding + (std::int64_t)i);
                if (facts && pastPadding > start)
                    facts->decoderStart = pastPadding + (std::int64_t)i;
                return facts;
            }
    return refuse (TRANS ("it is not an audio file of a known kind"));
}
} // namespace nq::audioread
