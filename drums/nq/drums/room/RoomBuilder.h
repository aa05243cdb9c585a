#pragma once

#include "nq/drums/engine/KitSettings.h"
#include "nq/drums/room/RoomConvolver.h"
#include "nq/drums/room/RoomShape.h"

#include "nq/core/CrossfadingSwap.h"

#include <juce_core/juce_core.h>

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
    handed over. The audio thread takes finished convolvers through the core's crossfading swap
    without locking; the ones it let go of are freed on the message thread. An offline render asks
    for the same builds and waits until they are handed over. */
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
    /** Message thread, or an offline render's thread: builds the request next, cancelling the
        build in progress, unless the last request had this key. Returns whether it builds. Never waits. */
    bool request (const RoomRequest& request, const juce::String& key);
    /** An offline render's thread: waits until no request is queued or being built, so that what
        was asked for is handed over (or was cancelled). */
    void waitUntilBuilt();
    /** Message thread, while the audio thread does not run: cancels every build, frees every
        convolver, the one playing too, and forgets the last key. */
    void dropAll();
    /** Message thread: frees the convolvers the audio thread has let go of. */
    void freeAcknowledged();
    using Handover = core::CrossfadingSwap<RoomConvolver>;
    /** Message thread, while the audio thread does not run: how the hand-over fades. */
    void setFade (int fadeLength, Handover::Rules rules);
    /** Audio thread: the hand-over of the finished convolvers (its audio-thread calls only). */
    Handover& handover() noexcept { return built; }
    /** Any thread: whether a finished convolver waits to be taken. */
    bool hasReady() const noexcept { return built.hasWaiting(); }

private:
    void run();

    std::mutex
        lock; ///< guards queued, generation, stopping and the publishing side of built; never held during a build
    std::condition_variable wake;
    std::condition_variable idle; ///< a build ended or nothing is queued any more
    std::optional<RoomRequest> queued;
    juce::String requestedKey; ///< the key of the last request, empty after dropAll
    bool building = false; ///< the worker is building
    std::uint64_t generation = 0; ///< raised by every request and cancel: an older build is outdated
    bool stopping = false;
    std::atomic<bool> cancelled { false }; ///< the build in progress is outdated
    Handover built; ///< the convolvers handed over, until the audio thread lets go of them
    Synthesis synthesis = &RoomBuilder::synthesise;
    std::thread worker; ///< started by the first request
};
} // namespace nq::drums
