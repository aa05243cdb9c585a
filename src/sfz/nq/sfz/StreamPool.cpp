#include "nq/sfz/StreamPool.h"

#include "nq/dsp/generators/Lcg32.h"

#include "nq/sfz/SampleData.h"
#include "nq/sfz/StreamTrace.h"

#include "nq/core/RealtimePriority.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace nq::sfz
{
namespace
{
thread_local int workerIndex = 0;

/** Frames the worker leaves behind the voice's read position: interpolation looks back. */
constexpr std::int64_t historyFrames = 8;

std::int64_t freeSpace (const StreamSlot& slot) noexcept
{
    return slot.ringFrames -
           (slot.written.load (std::memory_order_relaxed) - slot.consumed.load (std::memory_order_acquire)) -
           historyFrames;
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

/** Frames a stream holds ready beyond what its voice has played; a voice that
    has just started holds none, so it is served before every running one. */
std::int64_t framesAhead (const StreamSlot& slot) noexcept
{
    if (slot.servedGen.load (std::memory_order_relaxed) != slot.requestGen.load (std::memory_order_acquire))
        return -1;
    return slot.written.load (std::memory_order_relaxed) - slot.consumed.load (std::memory_order_acquire);
}
/** A new voice's head lasts a few milliseconds when rendering runs far faster
    than real time, and a worker queued behind ordinary threads on a busy
    machine wakes later than that. The workers take the lowest real-time
    priority: above every ordinary thread, below any audio thread. Where the
    system grants none they stay as they are. */
void raiseWorkerPriority()
{
    core::RealtimePriority::makeCurrentThreadRealtime (core::RealtimePriority::lowestPriority());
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

std::int64_t StreamPool::readSize (std::int64_t written, std::int64_t freeFrames,
                                   std::int64_t framesToSegmentEnd) noexcept
{
    return std::min ({ freeFrames, written == 0 ? firstReadFrames : chunkFrames, framesToSegmentEnd });
}

int StreamPool::workersFor (unsigned cores) noexcept { return std::clamp (static_cast<int> (cores / 2), 2, 6); }

StreamPool::StreamPool() : numWorkers (workersFor (std::thread::hardware_concurrency()))
{
    sem_init (&wakeUp, 0, 0);
    for (int i = 0; i < numWorkers; ++i)
        workers.emplace_back (
            [this, i]
            {
                workerIndex = i;
                run();
            });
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
    }
    // Claims happen under the registry lock, so only streams already claimed can still run.
    for (const auto& slot : toRemove)
        while (slot->busy.load (std::memory_order_acquire))
            std::this_thread::yield();
}

void StreamPool::stopAndWait (const std::vector<std::unique_ptr<StreamSlot>>& toStop)
{
    // Only a slot that still names a sample has a stream to stop: a new generation for an idle one
    // would send the workers through every slot of every player on each load.
    for (const auto& slot : toStop)
        if (slot->sample.exchange (nullptr, std::memory_order_relaxed) != nullptr)
            slot->requestGen.fetch_add (1, std::memory_order_release);
    for (const auto& slot : toStop)
        while (slot->busy.load (std::memory_order_acquire))
            std::this_thread::yield();
}

void StreamPool::closeFiles()
{
    std::lock_guard guard (readerLock);
    openFiles.clear();
}

void StreamPool::wake() noexcept { sem_post (&wakeUp); }

StreamPool::Choice StreamPool::mostUrgent (const std::vector<StreamSlot*>& candidates) noexcept
{
    Choice choice;
    std::int64_t chosenLead = INT64_MAX;
    for (auto* slot : candidates)
    {
        if (slot->busy.load (std::memory_order_relaxed) || !needsWork (*slot))
            continue;
        ++choice.waiting;
        const auto lead = framesAhead (*slot);
        if (lead < chosenLead)
        {
            choice.slot = slot;
            chosenLead = lead;
        }
    }
    return choice;
}

StreamSlot* StreamPool::claimWork()
{
    std::lock_guard guard (registryLock);
    const auto choice = mostUrgent (slots);
    bool expected = false;
    if (choice.slot == nullptr ||
        !choice.slot->busy.compare_exchange_strong (expected, true, std::memory_order_acquire))
        return nullptr;
    // More streams wait: bring another worker in rather than leave them to this one's next round.
    if (choice.waiting > 1)
        sem_post (&wakeUp);
    return choice.slot;
}

void StreamPool::run()
{
    raiseWorkerPriority();
    Scratch scratch;

    while (!quit.load())
    {
        if (auto* slot = claimWork())
        {
            serve (*slot, scratch, StreamTrace::enabled.load (std::memory_order_relaxed) ? StreamTrace::now() : 0);
            slot->busy.store (false, std::memory_order_release);
            core::RealtimePriority::pauseWhenRunLong();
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

void StreamPool::serve (StreamSlot& slot, Scratch& scratch, std::int64_t claimedNs)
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
        slot.readsDone = 0;
        slot.firstReadNs = claimedNs;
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
    const auto frames = static_cast<int> (readSize (written, freeSpace (slot), segmentEnd - slot.filePosition));
    if (frames <= 0)
        return;

    StreamTrace::Read trace { claimedNs, 0, 0, frames, workerIndex, slot.readsDone++, 0 };
    const bool tracing = trace.index < StreamTrace::readsPerStream && claimedNs != 0 && slot.firstReadNs != 0;
    const auto ringStart = written % slot.ringFrames;
    RingSpans spans;
    spans.firstFrames = static_cast<int> (std::min<std::int64_t> (frames, slot.ringFrames - ringStart));
    spans.secondFrames = frames - spans.firstFrames;
    for (std::size_t c = 0; c < 2; ++c)
    {
        spans.first[c] = slot.ring[c].data() + ringStart;
        spans.second[c] = slot.ring[c].data();
    }
    const bool ok = readFrames (*sample, slot.filePosition, spans, scratch, tracing ? &trace : nullptr);
    if (tracing)
    {
        const auto done = StreamTrace::now();
        trace.readNs = done - claimedNs - trace.openNs;
        trace.sinceFirstNs = done - slot.firstReadNs;
        StreamTrace::add (trace);
    }
    if (!ok)
    {
        // A file that fails mid-stream ends the voice where its data ends.
        slot.ended.store (true, std::memory_order_relaxed);
        slot.endCount.store (written, std::memory_order_relaxed);
        slot.written.store (written, std::memory_order_release);
        return;
    }
    if (slot.requestGen.load (std::memory_order_acquire) != gen)
        return;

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

bool StreamPool::readFrames (const SampleData& sample, std::int64_t start, const RingSpans& to, Scratch& scratch,
                             StreamTrace::Read* trace)
{
    const auto openStart = trace != nullptr ? StreamTrace::now() : 0;
    bool opened = false;
    auto file = take (sample, opened);
    if (trace != nullptr && opened)
        trace->openNs = StreamTrace::now() - openStart;
    if (!file.isOpen())
        return false;
    const bool stereo = sample.channels > 1;
    bool ok = false;
    if (file.fd >= 0)
    {
        // Plain PCM: one read of the whole run, converted straight from the bytes.
        const auto& layout = *sample.pcm;
        scratch.bytes.resize (static_cast<std::size_t> (chunkFrames * layout.bytesPerFrame()));
        ok = readPcmBytes (file.fd, layout, start, to.firstFrames + to.secondFrames, scratch.bytes.data());
        if (ok)
        {
            convertPcm (scratch.bytes.data(), to.firstFrames, layout, to.first[0], stereo ? to.first[1] : nullptr);
            convertPcm (scratch.bytes.data() + static_cast<std::ptrdiff_t> (to.firstFrames) * layout.bytesPerFrame(),
                        to.secondFrames, layout, to.second[0], stereo ? to.second[1] : nullptr);
        }
    }
    else
    {
        float* first[2] = { to.first[0], stereo ? to.first[1] : nullptr };
        float* second[2] = { to.second[0], stereo ? to.second[1] : nullptr };
        ok = file.reader->read (first, sample.channels, start, to.firstFrames) &&
             (to.secondFrames == 0 ||
              file.reader->read (second, sample.channels, start + to.firstFrames, to.secondFrames));
        for (int c = 0; c < sample.channels; ++c)
        {
            for (float* x = first[c]; x != first[c] + to.firstFrames; ++x)
                if (!std::isfinite (*x))
                    *x = 0.0f;
            for (float* x = second[c]; x != second[c] + to.secondFrames; ++x)
                if (!std::isfinite (*x))
                    *x = 0.0f;
        }
    }
    giveBack (std::move (file));
    return ok;
}

StreamPool::OpenFile::OpenFile (OpenFile&& other) noexcept
    : path (std::move (other.path)), fd (std::exchange (other.fd, -1)), reader (std::move (other.reader))
{
}

StreamPool::OpenFile::~OpenFile()
{
    if (fd >= 0)
        ::close (fd);
}

StreamPool::OpenFile StreamPool::take (const SampleData& sample, bool& opened)
{
    {
        std::lock_guard guard (readerLock);
        for (auto it = openFiles.begin(); it != openFiles.end(); ++it)
            if (it->path == sample.file.native())
            {
                auto file = std::move (*it);
                openFiles.erase (it);
                // Another player may hold the same path through the other reading path.
                if ((file.fd >= 0) == sample.pcm.has_value())
                    return file;
                break;
            }
    }
    opened = true;
    OpenFile file;
    file.path = sample.file.native();
    std::string error;
    if (sample.pcm)
    {
        // Only regular files: a FIFO put in the file's place would block the worker.
        file.fd = ::open (sample.file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat info
        {
        };
        if (file.fd >= 0 && (::fstat (file.fd, &info) != 0 || !S_ISREG (info.st_mode)))
        {
            ::close (file.fd);
            file.fd = -1;
        }
    }
    else
    {
        file.reader = openAudioFile (sample.file, error);
    }
    return file;
}

void StreamPool::giveBack (OpenFile file)
{
    std::lock_guard guard (readerLock);
    openFiles.push_front (std::move (file));
    // Libraries hold thousands of files and a process may open about a thousand.
    // Voices read their files in turn, which makes least-recently-used eviction
    // miss every time once there are more streams than files; a random victim
    // keeps most of them open.
    while (openFiles.size() > maxOpenFiles - static_cast<std::size_t> (numWorkers))
    {
        evictionState = dsp::generators::Lcg32::advance (evictionState);
        auto victim =
            std::next (openFiles.begin(), static_cast<long> (1 + (evictionState >> 8) % (openFiles.size() - 1)));
        openFiles.erase (victim);
    }
}
} // namespace nq::sfz
