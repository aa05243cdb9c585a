/*
 * Hands the newest room request to one worker thread and publishes the result only if nothing
 * newer has come in. request and dropAll change the queue, the generation and the cancel flag
 * together under the lock; run copies that state, builds with the lock released and compares
 * generations afterwards. There is one queued place, so requests arriving during a build replace
 * each other.
 */
#include "nq/drums/room/RoomBuilder.h"

#include "nq/drums/mixer/MicRouting.h"
#include "nq/drums/room/RoomResponse.h"

#include <juce_core/juce_core.h>

namespace nq::drums
{
RoomImpulses RoomBuilder::synthesise (const RoomRequest& request, const std::atomic<bool>& cancelled)
{
    const auto routing = computeRouting (request.setup, request.sampleRate);
    const Position source = kitCentre();
    RoomImpulses impulses;
    // The seeds are constants, so equal requests give equal responses.
    impulses.overheads =
        synthesiseRoomResponse (request.room, source, routing.overheadPositions[0], routing.overheadPositions[1],
                                request.setup.pattern != 0, request.sampleRate, 4711, &cancelled);
    if (!cancelled.load())
        impulses.room = synthesiseRoomResponse (request.room, source, routing.roomPositions[0],
                                                routing.roomPositions[1], false, request.sampleRate, 1848, &cancelled);
    return impulses;
}

RoomBuilder::~RoomBuilder()
{
    {
        // Set under the lock, so the worker cannot test its condition, miss the change and then
        // sleep through the notify.
        const std::scoped_lock guard (lock);
        stopping = true;
        cancelled.store (true);
    }
    wake.notify_one();
    if (worker.joinable())
        worker.join();
}

void RoomBuilder::setSynthesis (Synthesis newSynthesis)
{
    const std::scoped_lock guard (lock);
    jassert (!worker.joinable());
    synthesis = std::move (newSynthesis);
}

bool RoomBuilder::request (const RoomRequest& next, const juce::String& key)
{
    {
        const std::scoped_lock guard (lock);
        if (key == requestedKey)
            return false;
        requestedKey = key;
        queued = next;
        ++generation;
        cancelled.store (true);
    }
    // The first notify finds no thread yet; run tests queued before it sleeps, so nothing is lost.
    wake.notify_one();
    if (!worker.joinable())
        worker = std::thread ([this] { run(); });
    return true;
}

void RoomBuilder::waitUntilBuilt()
{
    std::unique_lock guard (lock);
    idle.wait (guard, [this] { return !queued.has_value() && !building; });
}

void RoomBuilder::setFade (int fadeLength, Handover::Rules rules)
{
    const std::scoped_lock guard (lock);
    built.setFade (fadeLength, rules);
}

void RoomBuilder::dropAll()
{
    // Declared outside the locked scope, so the convolvers are destroyed after the lock is
    // released.
    std::vector<std::unique_ptr<RoomConvolver>> held;
    {
        const std::scoped_lock guard (lock);
        queued.reset();
        ++generation;
        cancelled.store (true);
        requestedKey.clear();
        held = built.takeAll();
    }
    idle.notify_all();
}

void RoomBuilder::freeAcknowledged()
{
    std::vector<std::unique_ptr<RoomConvolver>> done;
    {
        const std::scoped_lock guard (lock);
        done = built.takeAcknowledged();
    }
}

void RoomBuilder::run()
{
    std::unique_lock guard (lock);
    for (;;)
    {
        wake.wait (guard, [this] { return stopping || queued.has_value(); });
        if (stopping)
            return;
        const RoomRequest request = *queued;
        queued.reset();
        const std::uint64_t started = generation;
        building = true;
        // Cleared under the lock, so the cancel of a later request cannot be wiped out.
        cancelled.store (false);
        const Synthesis make = synthesis;
        guard.unlock();

        const RoomImpulses impulses = make (request, cancelled);
        // The convolver's transforms take a while too: an outdated build stops before them.
        std::unique_ptr<RoomConvolver> convolver;
        if (!cancelled.load())
            convolver = std::make_unique<RoomConvolver> (impulses.overheads, impulses.room);

        guard.lock();
        // A cancel can land after the flag was last read, so the generation decides. If A is taken
        // at generation 1 and B and C then arrive, the generation is 3: A is dropped and C is
        // built next.
        if (convolver != nullptr && started == generation)
            built.publish (std::move (convolver)); // one not yet taken is older: it goes
        building = false;
        idle.notify_all();
    }
}
} // namespace nq::drums
