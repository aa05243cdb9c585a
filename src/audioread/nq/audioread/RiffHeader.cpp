// The RIFF WAVE (and RF64) header: every chunk the framework's reader parses checked against the file.
#include "nq/audioread/HeaderCheck.h"

namespace nq::audioread::detail
{
namespace
{
constexpr std::int64_t maxMetadataChunk = 1 << 20; // far above any real bext, cue, LIST or iXML

/** True for the data sizes written by programs that cannot seek back to fill in the real one
    (writing to a pipe): ffmpeg's 0xFFFFFFFF and sox's 0x7FFFF000. The audio runs to the end. */
bool isStreamedSize (std::int64_t size) { return size == 0xFFFFFFFF || size == 0x7FFFF000; }

bool isMetadataTheFrameworkParses (const std::uint8_t* id)
{
    for (const char* tag : { "bext", "smpl", "inst", "INST", "cue ", "axml", "iXML", "LIST", "acid", "Trkn" })
        if (isTag (id, tag))
            return true;
    return false;
}

/** True when a metadata chunk's own counts fit inside it, so the framework's copy stays in bounds. */
bool metadataIsSound (const GuardedFileStream& file, const std::uint8_t* id, std::int64_t start, std::int64_t size)
{
    if (size > maxMetadataChunk)
        return false;
    std::uint8_t head[40] {};
    if (!file.readAt (start, head, (size_t)std::min<std::int64_t> (size, sizeof (head))))
        return false;
    if (isTag (id, "cue "))
        return size >= 4 && 4 + (std::int64_t)le32 (head) * 24 <= size;
    if (isTag (id, "smpl"))
        return size >= 36 && 36 + (std::int64_t)le32 (head + 28) * 24 <= size;
    if (isTag (id, "LIST") && size >= 4 && isTag (head, "adtl"))
    {
        // every label, note and region inside must end inside the list
        for (std::int64_t at = start + 4; at + 8 <= start + size;)
        {
            std::uint8_t sub[8];
            if (!file.readAt (at, sub, sizeof (sub)))
                return false;
            const std::int64_t length = le32 (sub + 4);
            const std::int64_t minimum = isTag (sub, "ltxt") ? 20 : 4;
            if (length < minimum || at + 8 + length > start + size)
                return false;
            at += 8 + length + (length & 1);
        }
    }
    return true;
}
} // namespace

core::Result<HeaderFacts> checkRiff (const GuardedFileStream& file)
{
    const auto fileSize = file.fileSize();
    std::uint8_t riff[12];
    if (!file.readAt (0, riff, sizeof (riff)))
        return refuse (TRANS ("the file is too short for its header"));
    const bool rf64 = isTag (riff, "RF64");
    HeaderFacts facts;
    facts.decoder = HeaderFacts::Decoder::wav;
    if (isTag (riff, "RIFX"))
        facts.decoder = HeaderFacts::Decoder::sndfile; // big-endian WAV: the framework has no reader for it
    const auto le = [&] (const std::uint8_t* p) { return isTag (riff, "RIFX") ? be32 (p) : le32 (p); };
    const auto le2 = [&] (const std::uint8_t* p) { return isTag (riff, "RIFX") ? be16 (p) : le16 (p); };

    bool haveFormat = false, haveData = false;
    int channels = 0, bits = 0;
    std::int64_t blockAlign = 0, dataBytes = 0, rf64DataBytes = -1;
    double rate = 0.0;
    std::int64_t at = 12;
    while (at + 8 <= fileSize)
    {
        std::uint8_t chunk[8];
        if (!file.readAt (at, chunk, sizeof (chunk)))
            break;
        std::int64_t size = le (chunk + 4);
        const auto start = at + 8;
        if (isTag (chunk, "ds64") && rf64 && size >= 28)
        {
            std::uint8_t ds64[28];
            if (!file.readAt (start, ds64, sizeof (ds64)))
                return refuse (TRANS ("the file is too short for its header"));
            rf64DataBytes = (std::int64_t)std::min<std::uint64_t> (le64 (ds64 + 8), (std::uint64_t)fileSize);
        }
        if (isTag (chunk, "data"))
        {
            if (rf64 && size == 0xFFFFFFFF && rf64DataBytes >= 0)
                size = rf64DataBytes;
            // a recording cut short keeps what it holds
            dataBytes = std::min (size, fileSize - start);
            haveData = true;
            if (start + size > fileSize)
            {
                facts.cutShort = !isStreamedSize (size);
                break;
            }
        }
        else if (start + size > fileSize)
        {
            if (isMetadataTheFrameworkParses (chunk) || isTag (chunk, "fmt "))
                facts.decoder = HeaderFacts::Decoder::sndfile; // the framework would read or allocate past the end
            break;
        }
        else if (isTag (chunk, "fmt "))
        {
            std::uint8_t format[40] {};
            if (size < 16 || !file.readAt (start, format, (size_t)std::min<std::int64_t> (size, sizeof (format))))
                return refuse (TRANS ("the format chunk is damaged"));
            haveFormat = true;
            auto tag = le2 (format);
            channels = (int)le2 (format + 2);
            rate = (double)le (format + 4);
            blockAlign = le2 (format + 12);
            bits = (int)le2 (format + 14);
            bool isFloat = tag == 3;
            if (tag == 0xFFFE)
            {
                if (size < 40)
                    return refuse (TRANS ("the format chunk is damaged"));
                const auto subFormat = le2 (format + 24);
                // the rest of the sub-format's GUID is the same for every standard encoding
                static const std::uint8_t guidTail[14] { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                         0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };
                tag = std::memcmp (format + 26, guidTail, sizeof (guidTail)) == 0 ? subFormat : 0xFFFF;
                isFloat = tag == 3;
            }
            if (tag == 1)
            {
                if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
                    return refuse (TRANS ("the sample size of {bits} bits is not supported")
                                       .replace ("{bits}", juce::String (bits)));
            }
            else if (isFloat && bits == 32)
            {
            }
            else
                facts.decoder = HeaderFacts::Decoder::sndfile; // u-law, a-law, ADPCM, 64-bit float and the like
        }
        else if (isMetadataTheFrameworkParses (chunk) && !metadataIsSound (file, chunk, start, size))
            facts.decoder = HeaderFacts::Decoder::sndfile; // read without the framework's metadata parsing
        at = start + size + (size & 1);
    }

    if (!haveFormat)
        return refuse (TRANS ("the header has no format chunk"));
    if (auto problem = checkRateAndChannels (rate, channels); problem.isNotEmpty())
        return refuse (problem);
    if (!haveData)
        return refuse (TRANS ("the file holds no audio data"));
    const auto frameBytes = facts.decoder == HeaderFacts::Decoder::wav ? (std::int64_t)channels * bits / 8
                                                                       : std::max<std::int64_t> (1, blockAlign);
    // Compressed encodings (ADPCM) hold at most a few frames per byte.
    facts.maxFrames = facts.decoder == HeaderFacts::Decoder::wav ? dataBytes / frameBytes : dataBytes * 8;
    return facts;
}
} // namespace nq::audioread::detail
