/*
 * Finds the sample data of 16-bit and 24-bit integer PCM WAV files and reads it directly as
 * floats. findPcmLayout walks the chunks once and yields the data's position, frame count and
 * sample format; readPcm then uses that layout to fetch any run of frames with positioned reads
 * and convert it to one or two channels. A file of another kind yields no layout.
 */
#include "nq/sfz/PcmWav.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace nq::sfz
{
namespace
{
// Each byte is widened before its shift, so a top byte of 128 or more does not overflow a signed
// int.
std::uint32_t le32 (const unsigned char* p) noexcept
{
    return static_cast<std::uint32_t> (p[0]) | (static_cast<std::uint32_t> (p[1]) << 8) |
           (static_cast<std::uint32_t> (p[2]) << 16) | (static_cast<std::uint32_t> (p[3]) << 24);
}

std::uint16_t le16 (const unsigned char* p) noexcept { return static_cast<std::uint16_t> (p[0] | (p[1] << 8)); }

template <int bytesPerSample>
void convert (const unsigned char* bytes, int frames, int stride, float* left, float* right, int rightOffset) noexcept
{
    // As a float 0x7fffffff rounds to 2^31, so the scale is exactly 2^-31. Samples of both widths
    // are shifted to the top of 32 bits, which puts their sign bit in place and lets them share
    // it: the 16-bit value 0x4000 becomes 2^30 and then 0.5.
    constexpr float scale = 1.0f / static_cast<float> (0x7fffffff);
    const auto sample = [] (const unsigned char* p) noexcept
    {
        std::uint32_t v = 0;
        if constexpr (bytesPerSample == 2)
            v = (static_cast<std::uint32_t> (p[0]) << 16) | (static_cast<std::uint32_t> (p[1]) << 24);
        else
            v = (static_cast<std::uint32_t> (p[0]) << 8) | (static_cast<std::uint32_t> (p[1]) << 16) |
                (static_cast<std::uint32_t> (p[2]) << 24);
        return static_cast<float> (static_cast<std::int32_t> (v)) * scale;
    };
    // One load per sample: a 24-bit sample is read as four bytes whose top byte
    // (the next sample's first) the shift drops. That reads one byte past a
    // sample, so the last frame takes the byte-wise path.
    const auto wide = [] (const unsigned char* p) noexcept
    {
        if constexpr (bytesPerSample == 2)
        {
            std::uint16_t v = 0;
            // memcpy, because a sample may start at any address.
            std::memcpy (&v, p, 2);
            return static_cast<float> (static_cast<std::int32_t> (static_cast<std::uint32_t> (v) << 16)) * scale;
        }
        else
        {
            std::uint32_t v = 0;
            std::memcpy (&v, p, 4);
            return static_cast<float> (static_cast<std::int32_t> (v << 8)) * scale;
        }
    };
    // With no frames the 24-bit count is -1, and none of the loops run.
    const int fast = bytesPerSample == 2 ? frames : frames - 1;
    int i = 0;
    // One pass over the bytes for both channels: the stream workers convert every frame they read.
    if (right != nullptr)
        for (; i < fast; ++i, bytes += stride)
        {
            left[i] = wide (bytes);
            right[i] = wide (bytes + rightOffset);
        }
    else
        for (; i < fast; ++i, bytes += stride)
            left[i] = wide (bytes);
    for (; i < frames; ++i, bytes += stride)
    {
        left[i] = sample (bytes);
        if (right != nullptr)
            right[i] = sample (bytes + rightOffset);
    }
}
} // namespace

std::optional<PcmLayout> findPcmLayout (const RegularFile& file)
{
    unsigned char header[12] = {};
    if (file.readAt (0, header, 12) != 12 || std::memcmp (header, "RIFF", 4) != 0 ||
        std::memcmp (header + 8, "WAVE", 4) != 0)
        return std::nullopt;

    std::optional<PcmLayout> layout;
    bool haveFormat = false;
    std::int64_t position = 12;
    // Bounds the walk through a file made of very many tiny chunks.
    for (int chunks = 0; chunks < 10000; ++chunks)
    {
        unsigned char chunk[8] = {};
        if (file.readAt (position, chunk, 8) != 8)
            return std::nullopt;
        const std::int64_t length = le32 (chunk + 4);
        if (std::memcmp (chunk, "fmt ", 4) == 0)
        {
            unsigned char format[40] = {};
            // 16 bytes hold the basic format, and the extensible form reaches to 40; anything
            // longer is not needed.
            const auto wanted = std::min<std::int64_t> (length, 40);
            if (length < 16 || file.readAt (position + 8, format, static_cast<std::size_t> (wanted)) != wanted)
                return std::nullopt;
            auto tag = le16 (format);
            const int channels = le16 (format + 2);
            const int blockAlign = le16 (format + 12);
            const int bits = le16 (format + 14);
            // An extensible chunk too short to hold its sub-format gets tag 0, which the next
            // check refuses.
            if (tag == 0xfffe) // extensible: the sub-format's first two bytes are the real tag
                tag = length >= 40 ? le16 (format + 24) : 0;
            // Frames must be packed without padding: 24-bit stereo needs a block of 6 bytes. At
            // least one channel also keeps the frame size from being zero in the division below.
            if (tag != 1 || (bits != 16 && bits != 24) || channels < 1 || blockAlign != channels * bits / 8)
                return std::nullopt;
            layout.emplace();
            layout->fileChannels = channels;
            layout->bytesPerSample = bits / 8;
            haveFormat = true;
        }
        else if (std::memcmp (chunk, "data", 4) == 0)
        {
            // The data can be measured only once the format is known, so a data chunk that comes
            // first is refused.
            if (!haveFormat)
                return std::nullopt;
            layout->dataOffset = position + 8;
            // A partial frame at the end is dropped: 1003 bytes at 4 per frame make 250 frames.
            layout->frames = length / layout->bytesPerFrame();
            return layout;
        }
        // Chunks are padded to an even length: one of 5 bytes moves the position by 8 + 5 + 1 =
        // 14.
        position += 8 + length + (length & 1);
    }
    return std::nullopt;
}

std::optional<PcmLayout> findPcmLayout (const std::filesystem::path& file)
{
    std::string error;
    const auto opened = RegularFile::open (file, error);
    // A file that does not open gives the same answer as one that is not PCM; the error text is
    // not passed on.
    return opened.isOpen() ? findPcmLayout (opened) : std::nullopt;
}

void convertPcm (const unsigned char* bytes, int frames, const PcmLayout& layout, float* left, float* right) noexcept
{
    const int stride = layout.bytesPerFrame();
    // With a mono file the right channel repeats the left. Of more than two channels, only the
    // first two are read.
    const int rightOffset = layout.fileChannels > 1 ? layout.bytesPerSample : 0;
    if (layout.bytesPerSample == 2)
        convert<2> (bytes, frames, stride, left, right, rightOffset);
    else
        convert<3> (bytes, frames, stride, left, right, rightOffset);
}

bool readPcmBytes (int fd, const PcmLayout& layout, std::int64_t start, int frames, unsigned char* bytes) noexcept
{
    const auto wanted = static_cast<std::size_t> (frames) * static_cast<std::size_t> (layout.bytesPerFrame());
    std::size_t got = 0;
    // pread may return fewer bytes than asked, so it is repeated from where it stopped. It takes
    // its own offset and leaves the descriptor's position alone, so calls sharing one descriptor
    // do not disturb each other.
    while (got < wanted)
    {
        const auto n = ::pread (
            fd, bytes + got, wanted - got,
            static_cast<off_t> (layout.dataOffset + start * layout.bytesPerFrame() + static_cast<std::int64_t> (got)));
        // A signal interrupted the call before it read anything, so it is simply tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += static_cast<std::size_t> (n);
    }
    // Bytes past a cut-short file's end read as zero, as JUCE reads them.
    std::fill (bytes + got, bytes + wanted, static_cast<unsigned char> (0));
    return true;
}

bool readPcm (int fd, const PcmLayout& layout, std::int64_t start, int frames, unsigned char* bytes, float* left,
              float* right) noexcept
{
    // bytes must have room for all the frames in file format. When the read fails, left and right
    // are left untouched.
    if (!readPcmBytes (fd, layout, start, frames, bytes))
        return false;
    convertPcm (bytes, frames, layout, left, right);
    return true;
}
} // namespace nq::sfz
