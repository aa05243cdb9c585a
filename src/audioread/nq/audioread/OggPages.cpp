// The Ogg pages of a file walked by their headers: a download or copy cut short is found here,
// whatever the decoder makes of the granule positions it finds.
#include "nq/audioread/HeaderCheck.h"

namespace nq::audioread::detail
{
namespace
{
constexpr std::uint8_t endOfStream = 4; // header type flag of a stream's last page

/** True when the pages from the start break off, or run to the file's end without one ending
    its stream. Something else after the pages (a tag, junk) leaves the judgement to the decoder. */
bool pagesEndBeforeTheirStream (const GuardedFileStream& file)
{
    const auto size = file.fileSize();
    std::int64_t at = 0;
    std::uint8_t lastType = 0;
    while (at < size)
    {
        std::uint8_t head[27 + 255];
        if (!file.readAt (at, head, 27))
        {
            const auto rest = (size_t)std::min<std::int64_t> (size - at, 4);
            return file.readAt (at, head, rest) && std::memcmp (head, "OggS", rest) == 0;
        }
        if (!isTag (head, "OggS"))
            return false;
        const int segments = head[26];
        if (!file.readAt (at + 27, head + 27, (size_t)segments))
            return true;
        std::int64_t body = 0;
        for (int i = 0; i < segments; ++i)
            body += head[27 + i];
        lastType = head[5];
        at += 27 + segments + body;
    }
    return at > size || (lastType & endOfStream) == 0;
}
} // namespace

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
    facts.cutShort = pagesEndBeforeTheirStream (file);
    if (packet[0] == 1 && std::memcmp (packet + 1, "vorbis", 6) == 0)
    {
        facts.decoder = HeaderFacts::Decoder::oggVorbis;
        facts.channelOrder = HeaderFacts::ChannelOrder::vorbis;
        if (auto problem = checkRateAndChannels ((double)le32 (packet + 12), packet[11]); problem.isNotEmpty())
            return refuse (problem);
        return facts;
    }
    facts.decoder = HeaderFacts::Decoder::sndfile; // Opus or FLAC in Ogg: libsndfile checks them
    // Opus numbers its channels as Vorbis does, unless its mapping family leaves them unnamed (255).
    if (std::memcmp (packet, "OpusHead", 8) == 0 && packet[18] <= 1)
        facts.channelOrder = HeaderFacts::ChannelOrder::vorbis;
    return facts;
}
} // namespace nq::audioread::detail
