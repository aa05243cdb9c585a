// The Core Audio Format header: its desc chunk checked, and the data chunk's size made true for
// the decoder, which refuses the size -1 ("to the end of the file") and a file cut short.
#include "nq/audioread/ChunkLengths.h"
#include "nq/audioread/HeaderCheck.h"

#include <algorithm>

namespace nq::audioread::detail
{
namespace
{
std::int64_t be64signed (const std::uint8_t* p)
{
    return (std::int64_t) ((std::uint64_t)be32 (p) << 32 | be32 (p + 4));
}
} // namespace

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
    const auto fileSize = file.fileSize();
    HeaderFacts facts { HeaderFacts::Decoder::sndfile, fileSize * (pcm ? 1 : maxCompressedFramesPerByte) };

    // The data chunk may say -1 only as the last chunk: its audio runs to the end of the file.
    std::int64_t at = 8;
    for (int walked = 0; walked < maxChunksWalked; ++walked)
    {
        std::uint8_t head[12];
        if (!file.readAt (at, head, sizeof (head)))
            break;
        const auto size = be64signed (head + 4);
        const auto start = at + 12;
        if (isTag (head, "data"))
        {
            if (size == -1 || size > fileSize - start)
            {
                facts.cutShort = size != -1;
                facts.dataSizeFieldAt = at + 4;
                facts.dataSize = fileSize - start;
            }
            break;
        }
        if (size < 0 || size > fileSize - start)
            break; // the decoder refuses it with its reason
        at = start + size;
    }
    return facts;
}
} // namespace nq::audioread::detail
