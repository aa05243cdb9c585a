#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace nq::drums
{
/** A FLAC recording decoded to float (full scale 1), channel after channel. */
struct DecodedFlac
{
    int channels = 0;
    std::int64_t frames = 0;
    std::vector<float> samples;
};

/** Decodes a regular FLAC file of exactly the given channel count, keeping only the frames the
    stream really holds. Nothing when the file is not a regular file, is not FLAC, has another
    channel count, holds no frames, fails to decode, or would exceed maxFrames frames or
    maxBytes bytes of decoded float (its header's length is checked before anything is kept);
    exceededBytes then tells whether the byte bound was the reason. */
std::optional<DecodedFlac> decodeFlac (const std::filesystem::path& file, int channels, std::int64_t maxFrames,
                                       std::int64_t maxBytes, bool* exceededBytes = nullptr);
} // namespace nq::drums
