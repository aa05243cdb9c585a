#pragma once

#include "nq/audioread/GuardedFileStream.h"
#include "nq/audioread/Refusal.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace nq::audioread
{
/** What a file's header says, checked against the file's size before any decoder sees it. */
struct HeaderFacts
{
    enum class Decoder
    {
        wav, // the framework's WAV reader: plain PCM or 32-bit float, every chunk it parses sound
        aiff, // the framework's AIFF reader: uncompressed big-endian PCM, every chunk sound
        flac,
        oggVorbis,
        sndfile // encodings and containers the framework does not decode (or not safely)
    };
    Decoder decoder = Decoder::sndfile;
    /** The most frames the file can hold; a longer length in the header is cut to it. */
    std::int64_t maxFrames = 0;
    /** The file ends before the audio its header promises (a copy or download cut short). */
    bool cutShort = false;
    /** The header gives no exact length (the decoder would estimate one): it is measured by decoding. */
    bool lengthUnknown = false;
    /** The order the decoder delivers channels in; the programs use WAV's (L R C LFE, then the
        surrounds), Vorbis and Opus put the centre between the fronts and the LFE last. */
    enum class ChannelOrder
    {
        wav,
        vorbis
    };
    ChannelOrder channelOrder = ChannelOrder::wav;
    /** Where an 8-byte big-endian size field lies that the decoder must read as dataSize instead
        (a CAF data chunk sized -1, "to the end", or cut short); -1 for none. */
    std::int64_t dataSizeFieldAt = -1;
    std::int64_t dataSize = 0;
    /** Where the decoder's view of the file begins: past zeros between a tag and the first MPEG
        frame, which the decoder looks for only right after the tag. */
    std::int64_t decoderStart = 0;
};

/** Sample rates any file may have; outside them a header is taken as damaged. */
constexpr double minSampleRate = 8000.0;
constexpr double maxSampleRate = 384000.0;
constexpr int maxChannels = 64;
/** Frames a compressed format can hold per byte of file at the most: generous for digital
    silence, yet a header claiming hours in a few kilobytes is cut down. */
constexpr std::int64_t maxCompressedFramesPerByte = 4096;
constexpr std::int64_t maxMp3FramesPerByte = 64;

/** The kind of decoder for the file and what its header allows, or why it is refused
    (translated, e.g. "the sample rate of 1 Hz is outside 8 kHz to 384 kHz"). */
core::Result<HeaderFacts> checkHeader (const GuardedFileStream& file);

/** Empty when the rate and channel count can be played, else the reason (translated). */
juce::String checkRateAndChannels (double sampleRate, int channels);

namespace detail
{
core::Result<HeaderFacts> checkRiff (const GuardedFileStream& file);
core::Result<HeaderFacts> checkAiff (const GuardedFileStream& file);
core::Result<HeaderFacts> checkFlac (const GuardedFileStream& file, std::int64_t start);
/** Ogg from its first page: the pages walked tell a file cut short (a page broken off, or no
    end-of-stream page last). */
core::Result<HeaderFacts> checkOgg (const GuardedFileStream& file);
/** Core Audio Format: the desc chunk first, then the data chunk found and its size made true. */
core::Result<HeaderFacts> checkCaf (const GuardedFileStream& file);
/** MPEG audio from its first frame: the frames walked bound the length, and a file whose last
    frame or whose gapless header's frame count runs past its end is cut short. */
core::Result<HeaderFacts> checkMpeg (const GuardedFileStream& file, std::int64_t firstFrame);

inline std::uint32_t le16 (const std::uint8_t* p) { return (std::uint32_t)p[0] | (std::uint32_t)p[1] << 8; }
inline std::uint32_t le32 (const std::uint8_t* p) { return le16 (p) | le16 (p + 2) << 16; }
inline std::uint64_t le64 (const std::uint8_t* p)
{
    return (std::uint64_t)le32 (p) | (std::uint64_t)le32 (p + 4) << 32;
}
inline std::uint32_t be16 (const std::uint8_t* p) { return (std::uint32_t)p[0] << 8 | (std::uint32_t)p[1]; }
inline std::uint32_t be24 (const std::uint8_t* p) { return (std::uint32_t)p[0] << 16 | be16 (p + 1); }
inline std::uint32_t be32 (const std::uint8_t* p) { return be16 (p) << 16 | be16 (p + 2); }
inline bool isTag (const std::uint8_t* p, const char* tag) { return std::memcmp (p, tag, 4) == 0; }
juce::String tagText (const std::uint8_t* p);
} // namespace detail
} // namespace nq::audioread
