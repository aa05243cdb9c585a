#pragma once

#include "nq/sfz/RegularFile.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace nq::sfz
{
/** Where the frames of a plain PCM WAV file (16 or 24 bit, integer, little
    endian) lie in the file, so that the stream workers read them with one
    call per run and convert them straight from the bytes. */
struct PcmLayout
{
    std::int64_t dataOffset = 0; // file byte of frame 0
    std::int64_t frames = 0; // as the data chunk declares them
    int fileChannels = 1;
    int bytesPerSample = 2; // 2 or 3
    int bytesPerFrame() const noexcept { return fileChannels * bytesPerSample; }
};

/** The layout of a plain PCM WAV file; nothing for any other file or format
    (float, 8 or 32 bit, compressed, RF64, damaged headers), which JUCE reads. */
std::optional<PcmLayout> findPcmLayout (const RegularFile& file);
/** As above for the regular file at a path. */
std::optional<PcmLayout> findPcmLayout (const std::filesystem::path& file);

/** Converts frames of file bytes to float as JUCE's reader does (to a full
    scale 32-bit integer, then times 1 / 0x7fffffff), so both give the same
    values. Writes the first channel to left and, when right is given, the
    second (or the first again for a mono file) to right. */
void convertPcm (const unsigned char* bytes, int frames, const PcmLayout& layout, float* left, float* right) noexcept;

/** Reads the bytes of frames [start, start + frames) of the file at fd; bytes
    past the file's end (a data chunk cut short) read as zero. False when the
    file cannot be read. bytes needs frames * bytesPerFrame. */
bool readPcmBytes (int fd, const PcmLayout& layout, std::int64_t start, int frames, unsigned char* bytes) noexcept;

/** Reads frames [start, start + frames) of the file at fd into left and right;
    bytes past the file's end (a data chunk cut short) read as zero.
    False when the file cannot be read. bytes needs frames * bytesPerFrame. */
bool readPcm (int fd, const PcmLayout& layout, std::int64_t start, int frames, unsigned char* bytes, float* left,
              float* right) noexcept;
} // namespace nq::sfz
