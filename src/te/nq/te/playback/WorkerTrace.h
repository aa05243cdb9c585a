#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace nq::te
{
/** A record of when, in each block, the device's thread and the audio helpers woke, took jobs and
    finished: what a measurement reads to find what made a block late. The records go into room
    set aside at the start; recording takes no lock and allocates nothing, and once the room is
    full further records are dropped. */
class WorkerTrace
{
public:
    enum class Event : std::uint8_t
    {
        blockStart, // the device's thread entered the playback callback
        handOut, // the device's thread is about to wake helpers for a level's jobs
        woken, // the device's thread has posted the wake-ups (job: helpers woken)
        wake, // a helper returned from its wait
        jobStart, // a thread took a job (job: its index in the level)
        jobEnd,
        allDone, // the device's thread saw every job of the level done
        idle, // a helper found nothing left and goes back to waiting
        blockEnd // the device's thread left the playback callback
    };

    struct Record
    {
        std::int64_t nanos; // steady clock
        std::int16_t thread; // 0: the device's thread, 1 and up: helper n
        std::int16_t job;
        Event event;
    };

    explicit WorkerTrace (std::size_t capacity);

    /** Any thread of the playback. */
    void add (Event, int thread, int job = -1) noexcept;

    /** The records so far, in the order their slots were taken; read once the playback stopped. */
    std::vector<Record> getRecords() const;
    /** Records that did not fit. */
    std::size_t getNumDropped() const noexcept;

    static std::int64_t now() noexcept;

private:
    std::vector<Record> records;
    std::atomic<std::size_t> used { 0 };
};
} // namespace nq::te
