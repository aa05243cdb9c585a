// The FLAC header, and the stream's real length read from its last frame: STREAMINFO's total is
// only a claim, and a decoder that believes it reads (and writes out) silence for hours.
#include "nq/audioread/HeaderCheck.h"

#include <vector>

namespace nq::audioread::detail
{
namespace
{
std::uint8_t crc8 (const std::uint8_t* p, size_t n)
{
    std::uint8_t crc = 0;
    for (size_t i = 0; i < n; ++i)
    {
        crc ^= p[i];
        for (int b = 0; b < 8; ++b)
            crc = (std::uint8_t) ((crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

struct FrameHeader
{
    std::uint64_t number = 0; // the frame's number, or its first sample when the block size varies
    bool variable = false;
    std::int64_t blockSize = 0;
};

/** The frame header at p (n bytes readable), when its fields are legal and its CRC-8 matches. */
std::optional<FrameHeader> parseFrameHeader (const std::uint8_t* p, size_t n)
{
    if (n < 6 || p[0] != 0xFF || (p[1] & 0xFE) != 0xF8)
        return {};
    FrameHeader header;
    header.variable = (p[1] & 1) != 0;
    const int sizeCode = p[2] >> 4, rateCode = p[2] & 15, channelCode = p[3] >> 4, depthCode = (p[3] >> 1) & 7;
    if (sizeCode == 0 || rateCode == 15 || channelCode > 10 || depthCode == 3 || (p[3] & 1) != 0)
        return {};
    size_t at = 4;
    // the number, coded like UTF-8 (up to 36 bits in seven bytes)
    int extra = 0;
    std::uint64_t value = p[at];
    if ((value & 0x80) == 0)
        extra = 0;
    else if ((value & 0xE0) == 0xC0)
        extra = 1, value &= 0x1F;
    else if ((value & 0xF0) == 0xE0)
        extra = 2, value &= 0x0F;
    else if ((value & 0xF8) == 0xF0)
        extra = 3, value &= 0x07;
    else if ((value & 0xFC) == 0xF8)
        extra = 4, value &= 0x03;
    else if ((value & 0xFE) == 0xFC)
        extra = 5, value &= 0x01;
    else if (value == 0xFE)
        extra = 6, value = 0;
    else
        return {};
    ++at;
    for (int i = 0; i < extra; ++i, ++at)
    {
        if (at >= n || (p[at] & 0xC0) != 0x80)
            return {};
        value = value << 6 | (p[at] & 0x3F);
    }
    header.number = value;
    if (sizeCode == 1)
        header.blockSize = 192;
    else if (sizeCode <= 5)
        header.blockSize = 576 << (sizeCode - 2);
    else if (sizeCode == 6)
    {
        if (at >= n)
            return {};
        header.blockSize = p[at++] + 1;
    }
    else if (sizeCode == 7)
    {
        if (at + 1 >= n)
            return {};
        header.blockSize = (std::int64_t)be16 (p + at) + 1;
        at += 2;
    }
    else
        header.blockSize = 256 << (sizeCode - 8);
    at += rateCode == 12 ? 1 : (rateCode == 13 || rateCode == 14 ? 2 : 0);
    if (at >= n || crc8 (p, at) != p[at])
        return {};
    return header;
}

/** Where the last whole frame in the tail ends: the stream's length there, and whether that is
    the end of the data (else the frames after it are broken off). */
struct LastWholeFrame
{
    std::int64_t length = 0;
    bool atTheEnd = false;
};

/** A frame is whole when its CRC-16 closes exactly where the next frame header (or the data) begins;
    over a frame with its stored CRC the running CRC comes out 0. Frame headers are tried from the
    last one back, a bounded number, so a tail of false syncs costs little. */
std::optional<LastWholeFrame> lastWholeFrame (const std::vector<std::uint8_t>& tail, std::int64_t fixedBlockSize)
{
    if (tail.size() < 8)
        return {};
    std::vector<std::pair<size_t, FrameHeader>> headers;
    for (size_t p = 0; p + 8 <= tail.size(); ++p)
        if (tail[p] == 0xFF && (tail[p + 1] & 0xFE) == 0xF8)
            if (const auto header = parseFrameHeader (tail.data() + p, tail.size() - p))
                headers.emplace_back (p, *header);
    constexpr size_t maxHeadersTried = 32;
    for (size_t tried = 0; tried < std::min (headers.size(), maxHeadersTried); ++tried)
    {
        const auto index = headers.size() - 1 - tried;
        const auto [start, header] = headers[index];
        auto next = index + 1;
        std::uint16_t crc = 0;
        for (size_t at = start; at < tail.size();)
        {
            crc ^= (std::uint16_t) (tail[at] << 8);
            for (int b = 0; b < 8; ++b)
                crc = (std::uint16_t) ((crc & 0x8000) != 0 ? (crc << 1) ^ 0x8005 : crc << 1);
            ++at;
            while (next < headers.size() && headers[next].first < at)
                ++next;
            const bool atHeader = next < headers.size() && headers[next].first == at;
            if (crc == 0 && at - start > 8 && (atHeader || at == tail.size()))
            {
                const auto first =
                    header.variable ? (std::int64_t)header.number : (std::int64_t)header.number * fixedBlockSize;
                return LastWholeFrame { first + header.blockSize, at == tail.size() };
            }
        }
    }
    return {};
}
} // namespace

core::Result<HeaderFacts> checkFlac (const GuardedFileStream& file, std::int64_t start)
{
    const auto fileSize = file.fileSize();
    HeaderFacts facts;
    facts.decoder = HeaderFacts::Decoder::flac;
    std::int64_t at = start + 4;
    bool haveInfo = false, last = false;
    double rate = 0.0;
    int channels = 0, bits = 0;
    std::int64_t claimed = 0, maxBlock = 0;
    while (!last)
    {
        std::uint8_t block[4];
        if (!file.readAt (at, block, sizeof (block)))
            return refuse (TRANS ("the file is too short for its header"));
        last = (block[0] & 0x80) != 0;
        const std::int64_t size = be24 (block + 1);
        if (at + 4 + size > fileSize)
            return refuse (TRANS ("a header block runs past the end of the file"));
        if ((block[0] & 0x7F) == 0)
        {
            std::uint8_t info[34];
            if (size < 34 || !file.readAt (at + 4, info, sizeof (info)))
                return refuse (TRANS ("the format chunk is damaged"));
            haveInfo = true;
            maxBlock = be16 (info + 2);
            rate = (double)(be24 (info + 10) >> 4);
            channels = ((info[12] >> 1) & 7) + 1;
            bits = (((info[12] & 1) << 4) | (info[13] >> 4)) + 1;
            claimed = (std::int64_t) (((std::uint64_t) (info[13] & 15) << 32) | be32 (info + 14));
        }
        at += 4 + size;
    }
    if (!haveInfo)
        return refuse (TRANS ("the header has no format chunk"));
    if (auto problem = checkRateAndChannels (rate, channels); problem.isNotEmpty())
        return refuse (problem);
    if (bits < 4 || bits > 32)
        return refuse (
            TRANS ("the sample size of {bits} bits is not supported").replace ("{bits}", juce::String (bits)));

    const auto audioBytes = fileSize - at;
    if (audioBytes <= 0)
        return refuse (TRANS ("the file holds no audio data"));
    constexpr std::int64_t tailBytes = 1 << 18; // well above the longest frame of any real encoder
    std::vector<std::uint8_t> tail ((size_t)std::min (audioBytes, tailBytes));
    std::optional<LastWholeFrame> found;
    if (file.readAt (fileSize - (std::int64_t)tail.size(), tail.data(), tail.size()))
        found = lastWholeFrame (tail, maxBlock);
    if ((!found || !found->atTheEnd) && tail.size() > 128 &&
        std::memcmp (tail.data() + tail.size() - 128, "TAG", 3) == 0)
    {
        tail.resize (tail.size() - 128); // an ID3v1 tag at the end
        if (auto untagged = lastWholeFrame (tail, maxBlock); untagged && (!found || untagged->atTheEnd))
            found = untagged;
    }
    const auto bound = audioBytes * maxCompressedFramesPerByte;
    facts.maxFrames = found ? std::min (found->length, bound) : std::min (claimed > 0 ? claimed : bound, bound);
    // Cut short: a frame broken off at the end, or whole frames ending before the header's total.
    facts.cutShort = found && (!found->atTheEnd || (claimed > 0 && found->length < claimed));
    return facts;
}
} // namespace nq::audioread::detail
