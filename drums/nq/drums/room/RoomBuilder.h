#pragma once

#include "nq/drums/engine/KitSettings.h"
#include "nq/drums/room/RoomConvolver.h"
#include "nq/drums/room/RoomShape.h"

#include "nq/core/RetiringSwap.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace nq::drums
{
/** What one build of the room is made from. */
struct RoomRequest
{
    RoomShape room;
    MicSetup setup;
    double sampleRate = 48000.0;
};

/** The two stereo responses of a room: the overhead pair and the room pair. */
struct RoomImpulses
{
    StereoImpulse overheads, room;
};

/** Builds room convolvers on a thread of its own, so that no caller ever waits for one: a new
    request cancels the build in progress, which is dropped unseen, and only the newest build is
    handed over. The audio thread takes finished convolvers through the core's retiring swap without
    locking; the ones it let go of are freed on the message thread. */
class RoomBuilder
{
public:
    /** Makes the responses of a request; it should return soon once cancelled turns true (what it
        returns then is dropped). Runs on the builder's thread. */
    using Synthesis = std::function<RoomImpulses (const RoomRequest&, const std::atomic<bool>& cancelled)>;

    /** The synthesised responses of the room between the kit and the request's microphones. */
    static RoomImpulses synthesise (const RoomRequest& request, const std::atomic<bool>& cancelled);

    RoomBuilder() = default;
    /** Cancels the build in progress and ends the thread; a cancelled build stops within a few milliseconds. */
    ~RoomBuilder();
    RoomBuilder (const RoomBuilder&) = delete;
    RoomBuilder& operator= (const RoomBuilder&) = delete;

    /** Message thread, before the first request: replaces how responses are made (tests hold builds with it). */
    void setSynthesis (Synthesis newSynthesis);
    /** Message thread: builds the request next, cancelling the build in progress. Never waits. */
    void request (const RoomRequest& request);
    /** Message thread, while the audio thread is not taking: cancels every build and drops a finished one not yet taken. */
    void cancel();
    /** Message thread, while the audio thread does not run: cancels every build and frees every
        convolver, the one playing too. */
    void dropAll();
    /** Message thread: frees the convolvers the audio thread has let go of. */
    void freeAcknowledged();
    /** The rendering thread of an offline render (the audio thread there): hands a convolver made
        by buildNow over as the newest, for take to return next. Allocates a little. */
    void handOver (std::unique_ptr<RoomConvolver> convolver);
    /** The convolver of a request, made on the calling thread (an offline render, which may wait for it);
        the builder's thread and its mailbox are left alone. Allocates. */
    std::unique_ptr<RoomConvolver> buildNow (const RoomRequest& request);
    using Taken = core::RetiringSwap<RoomConvolver>::Live;
    /** Audio thread: the newest finished convolver (taken now if it waited), or none. */
    Taken take() noexcept { return built.read(); }
    /** Audio thread, after a block: the oldest convolver it still plays; older ones may go. */
    void acknowledge (std::uint64_t oldestHeld) noexcept { built.acknowledge (oldestHeld); }
    /** Any thread: whether a finished convolver waits to be taken. */
    bool hasReady() const noexcept { return built.hasWaiting(); }

private:
    void run();

    std::mutex
        lock; ///< guards queued, generation, stopping and the publishing side of built; never held during a build
    std::condition_variable wake;
    std::optional<RoomRequest> queued;
    std::uint64_t generation = 0; ///< raised by every request and cancel: an older build is outdated
    bool stopping = false;
    std::atomic<bool> cancelled { false }; ///< the build in progress is outdated
    core::RetiringSwap<RoomConvolver> built; ///< the convolvers handed over, until the audio thread lets go of them
    Synthesis synthesis = &RoomBuilder::synthesise;
    std::thread worker; ///< started by the first request
};
} // namespace nq::drums
