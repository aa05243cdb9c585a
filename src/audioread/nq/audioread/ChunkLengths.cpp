#include "nq/audioread/ChunkLengths.h"

#include "nq/audioread/HeaderCheck.h"

#include <algorithm>

namespace nq::audioread
{
using namespace detail;

namespace
{
/** Whether an AIFF comment or marker chunk holds the entries its count names (at least 8 bytes each):
    the framework's reader reads as many as the count says, whatever the chunk's length, and makes
    three strings of each (65,535 of them from a few bytes). */
bool holdsItsCount (const ReadAt& read, std::int64_t start, std::int64_t size)
{
    // Without room for its count the reader takes one from whatever follows.
    std::uint8_t count[2];
    if (size < 2 || !read (start, count, sizeof (count)))
        return false;
    return 2 + 8 * (std::int64_t)be16 (count) <= size;
}
} // namespace

juce::String checkChunkLengths (const ReadAt& read, std::int64_t fileSize)
{
    std::uint8_t head[12] {};
    if (fileSize < (std::int64_t)sizeof (head) || !read (0, head, sizeof (head)))
        return {};
    const bool wave = isTag (head + 8, "WAVE");
    const bool riff = isTag (head, "RIFF") && wave;
    const bool rf64 = isTag (head, "RF64") && wave;
    const bool aiff = isTag (head, "FORM") && (isTag (head + 8, "AIFF") || isTag (head + 8, "AIFC"));
    if (!riff && !rf64 && !aiff)
        return {};

    // RF64 keeps its real sizes in the ds64 chunk that comes first; its own size field is a placeholder.
    std::int64_t end = fileSize;
    if (!rf64)
        end = std::min<std::int64_t> (fileSize, 8 + (std::int64_t) (aiff ? be32 (head + 4) : le32 (head + 4)));
    std::int64_t rf64DataBytes = -1;
    if (std::uint8_t ds64[8 + 16]; rf64 && read (12, ds64, sizeof (ds64)) && isTag (ds64, "ds64"))
        rf64DataBytes = (std::int64_t)std::min<std::uint64_t> (le64 (ds64 + 16), (std::uint64_t)fileSize);

    const char* audioTag = aiff ? "SSND" : "data";
    std::int64_t at = 12;
    for (int walked = 0; at < end && at + 8 <= fileSize; ++walked)
    {
        if (walked == maxChunksWalked)
            return TRANS ("the file holds more than {count} chunks")
                .replace ("{count}", juce::String (maxChunksWalked));
        std::uint8_t chunk[8];
        if (!read (at, chunk, sizeof (chunk)))
            return TRANS ("the file is too short for its header");
        std::int64_t size = aiff ? be32 (chunk + 4) : le32 (chunk + 4);
        const bool audio = isTag (chunk, audioTag);
        if (audio && rf64DataBytes > 0)
            size = rf64DataBytes;
        const auto start = at + 8;
        if (size > fileSize - start)
        {
            if (audio)
                return {};
            return TRANS ("the '{tag}' chunk claims more bytes than the file holds").replace ("{tag}", tagText (chunk));
        }
        if (aiff && (isTag (chunk, "COMT") || isTag (chunk, "MARK")) && !holdsItsCount (read, start, size))
            return TRANS ("the '{tag}' chunk counts more entries than it holds").replace ("{tag}", tagText (chunk));
        at = start + size + (size & 1);
    }
    return {};
}
} // namespace nq::audioread
