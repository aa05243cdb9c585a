#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace nq::te
{
/** A long clip source played from disk: its samples (at the output rate, with the clip's speed
    and direction applied) live in fixed chunks that a loading thread fills and frees, while the
    audio thread only reads the chunks through atomic pointers and hears silence where one is
    missing. The samples come either straight from the original file (when it needs no
    conversion) or from a raw float cache file made once, which goes with the source. */
class StreamedClipSource : public std::enable_shared_from_this<StreamedClipSource>
{
public:
    static constexpr int chunkFrames = 65536;

    /** Reads the samples straight from a file whose frames are the playback samples (last first
        when reversed). */
    StreamedClipSource (std::unique_ptr<juce::AudioFormatReader> reader, int numChannels, juce::int64 length,
                        bool reversed);
    /** Reads a raw cache file: interleaved native floats, `numChannels` per frame. The file is
        deleted with the source. */
    StreamedClipSource (const juce::File& cacheFile, int numChannels, juce::int64 length, bool reversed);
    ~StreamedClipSource();

    int getNumChannels() const noexcept { return numChannels; }
    juce::int64 getLength() const noexcept { return length; }
    int getNumChunks() const noexcept { return numChunks; }
    /** The cache file read from, or none for a source read straight from its original. */
    const juce::File& getCacheFile() const noexcept { return cacheFile; }

    /** Audio thread: the chunk's samples (channel c of frame i at [c * chunkFrames + i]), or null
        when it is not loaded; the pointer stays valid until the caller's block ends (see ClipReadAhead). */
    const float* getChunk (int index) const noexcept { return chunks[(size_t)index].load (std::memory_order_acquire); }
    /** Audio thread: notes that a block needed a chunk that was not there. */
    void countMissing() const noexcept { missing.fetch_add (1, std::memory_order_relaxed); }
    juce::uint64 getNumMissing() const noexcept { return missing.load(); }

    /** Loading threads: makes the chunk resident; true when it is (a chunk that cannot be read
        stays silent but counts as done, so nobody waits for it forever). */
    bool load (int index);
    bool isLoaded (int index) const noexcept { return getChunk (index) != nullptr; }
    /** Loading threads: takes the chunk out; the caller frees it once no block can hold it. */
    float* unload (int index) noexcept;
    int getNumResident() const noexcept { return resident.load(); }

    /** Frees a chunk taken out by unload. */
    static void freeChunk (float*) noexcept;

private:
    const int numChannels;
    const juce::int64 length;
    const int numChunks;
    const bool reversed;
    juce::File cacheFile;
    std::unique_ptr<juce::AudioFormatReader> reader;
    std::unique_ptr<juce::FileInputStream> cacheStream;
    std::unique_ptr<std::atomic<float*>[]> chunks;
    std::vector<char> failed; // chunks that could not be read: silent, not retried
    std::mutex loading;
    mutable std::atomic<juce::uint64> missing { 0 };
    std::atomic<int> resident { 0 };

    bool readInto (int index, float* chunk, int frames);
    bool readFrames (juce::int64 start, float* chunk, int frames);
};

/** Converts a source into a raw float cache file for StreamedClipSource in chunks: resampled by
    `ratio` (output rate / file rate, speed applied) with the same converter and result as
    resampleBuffer, never holding more than a piece of it in memory. At most the first two
    channels, front to back (a reversed source turns round as it reads). Returns the frames
    written (the length of the converted source), or 0 on failure (the file is then removed).
    `keepGoing` (when given) hears the share done (0..1) after each chunk; false stops the conversion
    as a failure. */
juce::int64 writeConvertedCacheFile (juce::AudioFormatReader&, double ratio, const juce::File& destination,
                                     const std::function<bool (double done)>& keepGoing = {});
} // namespace nq::te
