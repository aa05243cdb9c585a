#include "nq/audioread/HeaderCheck.h"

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

core::Result<HeaderFacts> checkOgg (const GuardedFileStream& file)
{
    std::uint8_t page[27 + 255 + 30] {};
    if (!file.readAt (0, page, 27))
        return refuse (TRANS ("the file is too short for its header"));
    const int segments = page[26];
    if (!file.readAt (27, page + 27, (size_t)segments + 30))
        return refuse (TRANS ("the file is too short for its header"));
    const std::uint8_t* packet = page + 27 + segments;
    HeaderFacts facts;
    facts.maxFrames = file.fileSize() * maxCompressedFramesPerByte;
    if (packet[0] == 1 && std::memcmp (packet + 1, "vorbis", 6) == 0)
    {
        facts.decoder = HeaderFacts::Decoder::oggVorbis;
        if (auto problem = checkRateAndChannels ((double)le32 (packet + 12), packet[11]); problem.isNotEmpty())
            return refuse (problem);
        return facts;
    }
    facts.decoder = HeaderFacts::Decoder::sndfile; // Opus or FLAC in Ogg: libsndfile checks them
    return facts;
}

/** Core Audio Format: the desc chunk must come first and give a rate and channels we play. */
core::Result<HeaderFacts> checkCaf (const GuardedFileStream& file)
{
    std::uint8_t desc[8 + 12 + 32] {};
    if (!file.readAt (0, desc, sizeof (desc)))
        return refuse (TRANS ("the file is too short for its header"));
    const auto* chunk = desc + 8;
    if (!isTag (chunk, "desc") || be32 (chunk + 4) != 0 || be32 (chunk + 8) < 32)
        return refuse (TRANS ("it is not an audio file of a known kind"));
    const auto* body = chunk + 12;
    const std::uint64_t rateBits = (std::uint64_t)be32 (body) << 32 | be32 (body + 4);
    double rate = 0.0;
    std::memcpy (&rate, &rateBits, sizeof (rate));
    if (auto problem = checkRateAndChannels (rate, (int)std::min<std::uint32_t> (be32 (body + 24), 1u << 20));
        problem.isNotEmpty())
        return refuse (problem);
    const bool pcm = isTag (body + 8, "lpcm");
    return HeaderFacts { HeaderFacts::Decoder::sndfile, file.fileSize() * (pcm ? 1 : maxCompressedFramesPerByte) };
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
    if (isTag (head, "riff") && fileSize >= 40) // Sony Wave64: libsndfile checks its header
        return HeaderFacts { HeaderFacts::Decoder::sndfile, fileSize };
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
    // MPEG audio: the first frame within a little of the start (encoders put padding there)
    std::vector<std::uint8_t> window ((size_t)std::min<std::int64_t> (fileSize - start, 4096));
    if (file.readAt (start, window.data(), window.size()))
        for (size_t i = 0; i + 4 <= window.size(); ++i)
            if (isMpegFrameHeader (window.data() + i))
                return checkMpeg (file, start + (std::int64_t)i);
    return refuse (TRANS ("it is not an audio file of a known kind"));
}
} // namespace nq::audioread
