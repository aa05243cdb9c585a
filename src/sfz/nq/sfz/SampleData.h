#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace juce
{
class AudioFormatReader;
}

#include "nq/sfz/PcmWav.h"

namespace nq::sfz
{
/** Frames read at load time from each (file, offset); voices stream the rest. */
constexpr std::int64_t headFrames = 4096;

/** Frames of a file that one head holds: from start, frames long (less at the file's end). */
struct HeadSpan
{
    std::int64_t start = 0, frames = headFrames;
};

/** One sample file as the player holds it: its format, and its head (the
    first frames from an offset) as float. Files under two heads are held
    whole. Immutable once loaded, so the audio thread and the stream workers
    read it freely; freed on the message thread when its instrument goes. */
struct SampleData
{
    SampleData() = default;
    ~SampleData();
    SampleData (const SampleData&) = delete;
    SampleData& operator= (const SampleData&) = delete;

    std::filesystem::path file;
    std::int64_t fileFrames = 0;
    int channels = 1; // 1 or 2: further channels are left out
    double sampleRate = 48000.0;
    std::int64_t headStart = 0; // file frame of head[..][0]
    std::int64_t headLength = 0;
    bool whole = false; // the head holds every frame of the file
    std::array<std::vector<float>, 2> head;
    std::int64_t fileLoopStart = -1, fileLoopEnd = -1; // the file's own loop (smpl), inclusive
    std::optional<PcmLayout> pcm; // set for plain PCM WAV files, which the stream workers read directly

    /** Frames after the head that the load asks the system to bring into the
        page cache: the first stream reads of a new voice then find them there
        instead of waiting for the disk within the head's few milliseconds.
        The page cache is the system's, not the player's memory. */
    static constexpr std::int64_t prefetchFrames = 16384;

    struct ByteRange
    {
        std::int64_t offset = 0, length = 0;
    };

    /** The file bytes of the prefetchFrames frames after the head; empty for
        files held whole and for formats other than plain PCM WAV. */
    ByteRange bytesAfterHead() const noexcept;

    /** Opens the file once and reads the heads asked for, in their order; a
        single head holding the whole file instead when the file is short (two
        heads or less) or the heads would hold as many frames as the file.
        Nothing, with a reason, when the file is not a readable audio file. */
    static std::vector<std::unique_ptr<SampleData>> loadHeads (const std::filesystem::path& file,
                                                               const std::vector<HeadSpan>& spans, std::string& error);

    /** The one head from offset, as loadHeads. */
    static std::unique_ptr<SampleData> load (const std::filesystem::path& file, std::int64_t offset,
                                             std::string& error);
};

/** Opens an audio file for reading: regular files only, a sane format
    (1..64 channels, 1 kHz..768 kHz, at least one frame). Any thread. */
std::unique_ptr<juce::AudioFormatReader> openAudioFile (const std::filesystem::path& file, std::string& error);

/** Figures for benchmarks and tests, summed over every player of the process. */
struct SampleStatistics
{
    static std::atomic<std::int64_t> headBytes; // sample memory held by loaded instruments
    static std::atomic<std::int64_t> bytesReadByLoads; // file bytes decoded by loads
    static std::atomic<std::int64_t> framesStreamed; // frames read by the stream workers
};
} // namespace nq::sfz
