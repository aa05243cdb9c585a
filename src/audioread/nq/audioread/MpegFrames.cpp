// What the frames of an MPEG audio file hold, walked from header to header, against what its
// gapless header says: a download or copy cut short is found here, before a decoder believes
// the header's frame count.
#include "nq/audioread/HeaderCheck.h"

#include <array>
#include <vector>

namespace nq::audioread::detail
{
namespace
{
struct MpegFrameHeader
{
    int bytes = 0; // 0: free format or not a header
    int samples = 0;
    int sideInfoBytes = 0;
};

MpegFrameHeader parseFrameHeader (const std::uint8_t* p)
{
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return {};
    const int version = (p[1] >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int layer = (p[1] >> 1) & 3; // 3: layer I, 2: II, 1: III
    const int bitrateIndex = p[2] >> 4, rateIndex = (p[2] >> 2) & 3, padding = (p[2] >> 1) & 1;
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return {};
    static constexpr std::array<std::array<int, 15>, 5> kbps { {
        { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448 }, // MPEG-1 layer I
        { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384 }, // MPEG-1 layer II
        { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 }, // MPEG-1 layer III
        { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256 }, // MPEG-2 and 2.5 layer I
        { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 }, // MPEG-2 and 2.5 layers II and III
    } };
    static constexpr std::array<int, 3> mpeg1Rates { 44100, 48000, 32000 };
    const bool mpeg1 = version == 3;
    const int rate = mpeg1Rates[(size_t)rateIndex] / (mpeg1 ? 1 : (version == 2 ? 2 : 4));
    const int table = mpeg1 ? 3 - layer : (layer == 3 ? 3 : 4);
    const int bitrate = kbps[(size_t)table][(size_t)bitrateIndex] * 1000;
    const bool mono = (p[3] >> 6) == 3;
    MpegFrameHeader h;
    if (layer == 3)
    {
        h.bytes = (12 * bitrate / rate + padding) * 4;
        h.samples = 384;
    }
    else if (layer == 2 || mpeg1)
    {
        h.bytes = 144 * bitrate / rate + padding;
        h.samples = 1152;
    }
    else
    {
        h.bytes = 72 * bitrate / rate + padding;
        h.samples = 576;
    }
    h.sideInfoBytes = layer != 1 ? 0 : (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
    return h;
}

/** The frame count a Xing or Info header in the first frame gives, or -1. */
std::int64_t gaplessFrameCount (const GuardedFileStream& file, std::int64_t frameStart, const MpegFrameHeader& first)
{
    std::uint8_t tag[12] {};
    const auto at = frameStart + 4 + first.sideInfoBytes;
    if (first.sideInfoBytes == 0 || !file.readAt (at, tag, sizeof (tag)))
        return -1;
    if (!isTag (tag, "Xing") && !isTag (tag, "Info"))
        return -1;
    return (be32 (tag + 4) & 1) != 0 ? (std::int64_t)be32 (tag + 8) : -1;
}
} // namespace

core::Result<HeaderFacts> checkMpeg (const GuardedFileStream& file, std::int64_t firstFrame)
{
    HeaderFacts facts { HeaderFacts::Decoder::sndfile, (file.fileSize() - firstFrame) * maxMp3FramesPerByte };
    std::uint8_t head[4] {};
    if (!file.readAt (firstFrame, head, sizeof (head)))
        return facts;
    const auto first = parseFrameHeader (head);
    if (first.bytes == 0)
    {
        facts.lengthUnknown = true; // free format: the frames cannot be counted here
        return facts;
    }
    const auto promised = gaplessFrameCount (file, firstFrame, first);

    // Walk the frames through a window of the file; the walk stops where the headers do
    // (a tag at the end, or whatever follows).
    std::vector<std::uint8_t> window (1 << 16);
    std::int64_t windowStart = -1, windowBytes = 0;
    std::int64_t at = firstFrame, frames = 0, samples = 0;
    bool lastFrameCut = false;
    const auto size = file.fileSize();
    while (at + 4 <= size)
    {
        if (at < windowStart || at + 4 > windowStart + windowBytes)
        {
            windowStart = at;
            windowBytes = std::min<std::int64_t> ((std::int64_t)window.size(), size - at);
            if (!file.readAt (at, window.data(), (size_t)windowBytes))
                break;
        }
        const auto h = parseFrameHeader (window.data() + (at - windowStart));
        if (h.bytes == 0)
            break;
        if (at + h.bytes > size)
        {
            lastFrameCut = true;
            break;
        }
        ++frames;
        samples += h.samples;
        at += h.bytes;
    }
    // Frames broken off inside the file (junk, a tag between them) leave the judgement to the
    // decoder, which finds the frames after them; only a walk to the file's end (a short tag at
    // most after it) tells how much there is.
    const bool walkedToTheEnd = lastFrameCut || size - at <= 256;
    // The gapless header's frame counts itself out.
    const auto audioFrames = promised >= 0 ? frames - 1 : frames;
    facts.cutShort = walkedToTheEnd && (lastFrameCut || (promised >= 0 && audioFrames < promised));
    if (facts.cutShort)
        facts.maxFrames = std::min (facts.maxFrames, samples);
    // Without a gapless header the decoder estimates the length from the file's size and bit rate,
    // and its frames end before an estimate too long: the frames walked are what it decodes.
    else if (promised < 0 && walkedToTheEnd)
        facts.maxFrames = std::min (facts.maxFrames, samples);
    else if (promised < 0)
        facts.lengthUnknown = true;
    return facts;
}
} // namespace nq::audioread::detail
