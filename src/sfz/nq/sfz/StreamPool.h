#pragma once

#include "nq/sfz/StreamTrace.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <semaphore.h>
#include <string>
#include <thread>
#include <vector>

namespace juce
{
class AudioFormatReader;
}

namespace nq::sfz
{
struct SampleData;

/** The ring buffer of one voice and its lock-free hand-over with the stream
    workers. The voice (audio thread) writes a request and bumps requestGen;
    the one worker that holds `busy` answers with servedGen, fills the ring
    and publishes `written`. Frames are counted from the start of the stream. */
struct StreamSlot
{
    explicit StreamSlot (int ringFramesToUse);

    // Written by the voice; the fields before requestGen belong to that generation.
    std::atomic<const SampleData*> sample { nullptr };
    std::atomic<std::int64_t> startFrame { 0 }, loopStart { 0 }, loopEnd { 0 }, endFrame { 0 };
    std::atomic<bool> looping { false }; // cleared when a loop_sustain voice is released
    std::atomic<std::uint32_t> requestGen { 0 };
    std::atomic<std::int64_t> consumed { 0 }; // ring frames below this are no longer needed

    // Written by the worker that holds busy.
    std::atomic<bool> busy { false };
    std::atomic<std::uint32_t> servedGen { 0 };
    std::atomic<std::int64_t> written { 0 };
    std::atomic<std::int64_t> endCount { INT64_MAX }; // stream length once the sample's end was read
    std::atomic<bool> ended { false };

    const std::int64_t ringFrames;
    std::array<std::vector<float>, 2> ring;

    /** Frames of generation gen ready in the ring; 0 while a worker has not taken that generation up. */
    std::int64_t available (std::uint32_t gen) const noexcept
    {
        return servedGen.load (std::memory_order_acquire) == gen ? written.load (std::memory_order_acquire) : 0;
    }

    std::int64_t filePosition = 0; // worker only
    int readsDone = 0; // worker only: reads of this generation, for StreamTrace
    std::int64_t firstReadNs = 0; // worker only: when the first of them began
};

/** The stream workers, shared by every player of the process: a few threads
    that keep the voices' rings filled ahead of playback and at most 64 audio
    files open between them. */
class StreamPool
{
public:
    static constexpr std::size_t maxOpenFiles = 64;
    /** Frames one read fetches at most: large runs keep the calls per second low. */
    static constexpr std::int64_t chunkFrames = 8192;
    /** Frames the first read of a new stream fetches at most. Notes come in
        chords: many new streams wait at once and each has only its head to
        play from, so a short first read lets every one of them reach its
        ring soon; the full reads follow once all are covered. */
    static constexpr std::int64_t firstReadFrames = 2048;

    /** Frames the next read of a stream fetches: no more than the ring has
        free, than is left before the loop's or the sample's end, or than one
        read (a short one for a stream that holds nothing yet). */
    static std::int64_t readSize (std::int64_t written, std::int64_t freeFrames,
                                  std::int64_t framesToSegmentEnd) noexcept;

    /** Workers: half the cores (the audio thread and the rest of the program
        need the others), at least two, at most six. */
    static int workersFor (unsigned cores) noexcept;

    /** The pool; created by the first player, stopped when the last one goes. Message thread. */
    static std::shared_ptr<StreamPool> get();

    ~StreamPool();

    void addSlots (const std::vector<std::unique_ptr<StreamSlot>>& slots);
    /** Returns once no worker touches any of these slots any more. */
    void removeSlots (const std::vector<std::unique_ptr<StreamSlot>>& slots);

    /** Stops every stream of these slots and waits until no worker holds one of them. */
    void stopAndWait (const std::vector<std::unique_ptr<StreamSlot>>& slots);

    /** Closes every cached file, e.g. after a load replaced the files behind the paths. */
    void closeFiles();

    /** Asks the workers to look for work. Audio thread safe: no lock, no allocation. */
    void wake() noexcept;

    StreamPool();

    struct Choice
    {
        StreamSlot* slot = nullptr; // the stream to serve next, or none
        int waiting = 0; // streams that want a read, the chosen one included
    };

    /** The stream closest to running dry among those that want a read and no
        worker holds: a voice just started first (it has only its head), then
        the one with the fewest frames ready ahead of its voice. */
    static Choice mostUrgent (const std::vector<StreamSlot*>& candidates) noexcept;

private:
    void run();
    StreamSlot* claimWork();
    struct Scratch
    {
        std::vector<unsigned char> bytes; // file bytes of plain PCM files before conversion
    };

    /** Where a read lands: up to the ring's end, then from its start. */
    struct RingSpans
    {
        std::array<float*, 2> first {}, second {};
        int firstFrames = 0, secondFrames = 0;
    };

    /** A file the workers keep open: a descriptor for plain PCM WAV files, a JUCE reader for the rest. */
    struct OpenFile
    {
        OpenFile() = default;
        OpenFile (OpenFile&& other) noexcept;
        OpenFile& operator= (OpenFile&&) = delete;
        ~OpenFile();
        std::string path;
        int fd = -1;
        std::unique_ptr<juce::AudioFormatReader> reader;
        bool isOpen() const noexcept { return fd >= 0 || reader != nullptr; }
    };

    /** claimedNs: when the worker took the stream up, 0 unless StreamTrace is on. */
    void serve (StreamSlot& slot, Scratch& scratch, std::int64_t claimedNs);
    /** Reads straight into the ring: the frames lie beyond what the voice may read until written is published. */
    bool readFrames (const SampleData& sample, std::int64_t start, const RingSpans& to, Scratch& scratch,
                     StreamTrace::Read* trace);

    /** The file from those kept open, or newly opened (then opened is set). */
    OpenFile take (const SampleData& sample, bool& opened);
    void giveBack (OpenFile file);

    std::mutex registryLock; // workers and the message thread only
    std::vector<StreamSlot*> slots;

    std::mutex readerLock;
    std::list<OpenFile> openFiles; // most recent first
    std::uint32_t evictionState = 1;

    sem_t wakeUp;
    std::atomic<bool> quit { false };
    const int numWorkers;
    std::vector<std::thread> workers;
};
} // namespace nq::sfz
