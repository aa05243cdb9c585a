#include "StreamPool.h"

#include "SampleData.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace nq::sfz
{
namespace
{
/** Frames the worker leaves behind the voice's read position: interpolation looks back. */
constexpr std::int64_t historyFrames = 8;

std::int64_t freeSpace (const StreamSlot& slot) noexcept
{
    return slot.ringFrames - (slot.written.load (std::memory_order_relaxed) - slot.consumed.load (std::memory_order_acquire)) - historyFrames;
}

bool needsWork (const StreamSlot& slot) noexcept
{
    const auto gen = slot.requestGen.load (std::memory_order_acquire);
    if (slot.servedGen.load (std::memory_order_relaxed) != gen)
        return true;
    if (slot.sample.load (std::memory_order_relaxed) == nullptr || slot.ended.load (std::memory_order_relaxed))
        return false;
    return freeSpace (slot) >= StreamPool::chunkFrames / 4;
}
} // namespace

StreamSlot::StreamSlot (int ringFramesToUse) : ringFrames (ringFramesToUse)
{
    for (auto& channel : ring)
        channel.assign (static_cast<std::size_t> (ringFrames), 0.0f);
}

std::shared_ptr<StreamPool> StreamPool::get()
{
    static std::mutex lock;
    static std::weak_ptr<StreamPool> shared;
    std::lock_guard guard (lock);
    auto pool = shared.lock();
    if (pool == nullptr)
    {
        pool = std::make_shared<StreamPool>();
        shared = pool;
    }
    return pool;
}

StreamPool::StreamPool()
{
    sem_init (&wakeUp, 0, 0);
    for (int i = 0; i < numWorkers; ++i)
        workers.emplace_back ([this]
                              { run(); });
}

StreamPool::~StreamPool()
{
    quit = true;
    for (std::size_t i = 0; i < workers.size(); ++i)
        sem_post (&wakeUp);
    for (auto& worker : workers)
        worker.join();
    sem_destroy (&wakeUp);
}

void StreamPool::addSlots (const std::vector<std::unique_ptr<StreamSlot>>& toAdd)
{
    std::lock_guard guard (registryLock);
    for (const auto& slot : toAdd)
        slots.push_back (slot.get());
}

void StreamPool::removeSlots (const std::vector<std::unique_ptr<StreamSlot>>& toRemove)
{
    {
        std::lock_guard guard (registryLock);
        for (const auto& slot : toRemove)
            slots.erase (std::remove (slots.begin(), slots.end(), slot.get()), slots.end());
        nextSlot = 0;
    }
    // Claims happen under the registry lock, so only streams already claimed can still run.
    for (const auto& slot : toRemove)
        while (slot->busy.load (std::memory_order_acquire))
            std::this_thread::yield();
}

void StreamPool::stopAndWait (const std::vector<std::unique_ptr<StreamSlot>>& toStop)
{
    for (const auto& slot : toStop)
    {
        slot->sample.store (nullptr, std::memory_order_relaxed);
        slot->requestGen.fetch_add (1, std::memory_order_release);
    }
    for (const auto& slot : toStop)
        while (slot->busy.load (std::memory_order_acquire))
            std::this_thread::yield();
}

void StreamPool::closeFiles()
{
    std::lock_guard guard (readerLock);
    readers.clear();
}

void StreamPool::wake() noexcept { sem_post (&wakeUp); }

StreamSlot* StreamPool::claimWork()
{
    std::lock_guard guard (registryLock);
    const auto count = slots.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        auto* slot = slots[(nextSlot + i) % count];
        if (!needsWork (*slot))
            continue;
        bool expected = false;
        if (slot->busy.compare_exchange_strong (expected, true, std::memory_order_acquire))
        {
            nextSlot = (nextSlot + i + 1) % count;
            return slot;
        }
    }
    return nullptr;
}

void StreamPool::run()
{
    std::array<std::vector<float>, 2> scratch;
    for (auto& channel : scratch)
        channel.resize (static_cast<std::size_t> (chunkFrames));

    while (!quit.load())
    {
        if (auto* slot = claimWork())
        {
            serve (*slot, scratch);
            slot->busy.store (false, std::memory_order_release);
            continue;
        }
        // The time-out only covers a wake-up that raced with the last look for work.
        timespec until {};
        clock_gettime (CLOCK_REALTIME, &until);
        until.tv_nsec += 20'000'000;
        if (until.tv_nsec >= 1'000'000'000)
        {
            until.tv_sec += 1;
            until.tv_nsec -= 1'000'000'000;
        }
        while (sem_timedwait (&wakeUp, &until) != 0 && errno == EINTR)
        {
        }
    }
}

void StreamPool::serve (StreamSlot& slot, std::array<std::vector<float>, 2>& scratch)
{
    const auto gen = slot.requestGen.load (std::memory_order_acquire);
    const auto* sample = slot.sample.load (std::memory_order_relaxed);
    const auto start = slot.startFrame.load (std::memory_order_relaxed);
    const auto loopStart = slot.loopStart.load (std::memory_order_relaxed);
    const auto loopEnd = slot.loopEnd.load (std::memory_order_relaxed);
    const auto endFrame = slot.endFrame.load (std::memory_order_relaxed);
    // The voice may have moved on while these were read; then the next round takes the new request.
    if (slot.requestGen.load (std::memory_order_acquire) != gen)
        return;

    if (slot.servedGen.load (std::memory_order_relaxed) != gen)
    {
        slot.filePosition = start;
        slot.ended.store (sample == nullptr || start > endFrame, std::memory_order_relaxed);
        slot.endCount.store (slot.ended.load() ? 0 : INT64_MAX, std::memory_order_relaxed);
        slot.written.store (0, std::memory_order_relaxed);
        slot.servedGen.store (gen, std::memory_order_release);
    }
    if (sample == nullptr || slot.ended.load (std::memory_order_relaxed))
        return;

    const auto written = slot.written.load (std::memory_order_relaxed);
    const bool looping = slot.looping.load (std::memory_order_acquire);
    const auto segmentEnd = (looping && slot.filePosition <= loopEnd) ? loopEnd + 1 : endFrame + 1;
    const auto frames = static_cast<int> (std::min ({ freeSpace (slot), chunkFrames, segmentEnd - slot.filePosition }));
    if (frames <= 0)
        return;

    if (!readFrames (*sample, slot.filePosition, frames, scratch))
    {
        // A file that fails mid-stream ends the voice where its data ends.
        slot.ended.store (true, std::memory_order_relaxed);
        slot.endCount.store (written, std::memory_order_relaxed);
        slot.written.store (written, std::memory_order_release);
        return;
    }
    if (slot.requestGen.load (std::memory_order_acquire) != gen)
        return;

    const auto ringStart = written % slot.ringFrames;
    const auto firstPart = std::min<std::int64_t> (frames, slot.ringFrames - ringStart);
    for (int c = 0; c < sample->channels; ++c)
    {
        auto& ring = slot.ring[static_cast<std::size_t> (c)];
        const auto& from = scratch[static_cast<std::size_t> (c)];
        std::copy_n (from.begin(), firstPart, ring.begin() + ringStart);
        std::copy_n (from.begin() + firstPart, frames - firstPart, ring.begin());
    }

    slot.filePosition += frames;
    if (slot.filePosition == segmentEnd)
    {
        if (looping && segmentEnd == loopEnd + 1)
            slot.filePosition = loopStart;
        else
        {
            slot.ended.store (true, std::memory_order_relaxed);
            slot.endCount.store (written + frames, std::memory_order_relaxed);
        }
    }
    SampleStatistics::framesStreamed.fetch_add (frames, std::memory_order_relaxed);
    slot.written.store (written + frames, std::memory_order_release);
}

bool StreamPool::readFrames (const SampleData& sample, std::int64_t start, int frames, std::array<std::vector<float>, 2>& scratch)
{
    const auto path = sample.file.string();
    auto reader = takeReader (path);
    if (reader == nullptr)
        return false;
    float* channels[2] = { scratch[0].data(), scratch[1].data() };
    const bool ok = reader->read (channels, sample.channels, start, frames);
    giveBack (path, std::move (reader));
    for (int c = 0; c < sample.channels; ++c)
        for (int i = 0; i < frames; ++i)
            if (!std::isfinite (scratch[static_cast<std::size_t> (c)][static_cast<std::size_t> (i)]))
                scratch[static_cast<std::size_t> (c)][static_cast<std::size_t> (i)] = 0.0f;
    return ok;
}

std::unique_ptr<juce::AudioFormatReader> StreamPool::takeReader (const std::string& path)
{
    {
        std::lock_guard guard (readerLock);
        for (auto it = readers.begin(); it != readers.end(); ++it)
            if (it->first == path)
            {
                auto reader = std::move (it->second);
                readers.erase (it);
                return reader;
            }
    }
    std::string error;
    return openAudioFile (path, error);
}

void StreamPool::giveBack (const std::string& path, std::unique_ptr<juce::AudioFormatReader> reader)
{
    std::lock_guard guard (readerLock);
    readers.emplace_front (path, std::move (reader));
    // Libraries hold thousands of files and a process may open about a thousand.
    // Voices read their files in turn, which makes least-recently-used eviction
    // miss every time once there are more streams than files; a random victim
    // keeps most of them open.
    while (readers.size() > maxOpenFiles - numWorkers)
    {
        evictionState = evictionState * 1664525u + 1013904223u;
        auto victim = std::next (readers.begin(), static_cast<long> (1 + (evictionState >> 8) % (readers.size() - 1)));
        readers.erase (victim);
    }
}
} // namespace nq::sfz
