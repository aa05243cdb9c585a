// The cabinet's rendering: requests, the renderer thread, installing responses and prepare.
#include "nq/dsp/acoustics/CabinetAcoustics.h"
#include "nq/ampsim/cab/CabRenderer.h"
#include "nq/ampsim/cab/UserImpulseResponse.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <thread>

namespace nq::ampsim
{
namespace
{
// One quality step; renderUnlocked copies the fields into the RenderSettings.
struct QualitySettings
{
    double closeLength;
    int rings, segments, order;
    double roomMinimum;
};

// Indexed by the request's quality, clamped to 0 to 3, so a further row is reached only if that
// clamp changes too. Cost grows from row to row, as every value rises.
constexpr QualitySettings qualities[] { { 0.021, 6, 12, 1, 0.25 },
                                        { 0.043, 10, 20, 2, 0.35 },
                                        { 0.085, 14, 28, 3, 0.6 },
                                        { 0.17, 18, 36, 4, 1.5 } };
} // namespace

// An empty buffer means this slot has never received a response. Takes the install lock, as a
// render on another thread may be replacing the slot.
bool CabModule::hasSource (size_t index) const
{
    const juce::ScopedLock installing (installLock);
    return sources[index].samples.getNumSamples() > 0;
}

// There is one slot, not a queue. If generations 5, 6 and 7 arrive while 4 renders, 5 and 6 are
// overwritten and the thread goes on with 7.
void CabModule::Renderer::post (const Request& request, int generation)
{
    {
        const juce::ScopedLock scoped (lock);
        pending = request;
        pendingGeneration = generation;
        hasWork = true;
    }
    // Called after the lock is released, so the woken thread does not run straight into it.
    notify();
}

void CabModule::Renderer::setGate (std::function<void (int)> function)
{
    const juce::ScopedLock scoped (lock);
    gate = std::move (function);
}

void CabModule::Renderer::run()
{
    while (!threadShouldExit())
    {
        Request work;
        int generation = 0;
        bool found = false;
        std::function<void (int)> gateToPass;
        {
            // Work is copied out under the lock and rendered without it, so post never waits for a
            // render.
            const juce::ScopedLock scoped (lock);
            if (hasWork)
            {
                work = pending;
                generation = pendingGeneration;
                hasWork = false;
                found = true;
                gateToPass = gate;
            }
        }
        if (!found)
        {
            // A notify that arrives between the check above and this wait is not lost: the
            // thread's event stays signalled and the wait returns at once.
            wait (-1);
            continue;
        }
        // Runs outside the lock and before the render, so a gate that blocks holds up this thread
        // but not post.
        if (gateToPass != nullptr)
            gateToPass (generation);
        owner.render (work, generation);
        // Only ever raises the counter: from 5 it goes to 7, but an 8 stored meanwhile by another
        // thread stays. A cancelled render is counted too, otherwise waitUntilRendered would wait
        // for it until the timeout.
        auto done = owner.completedGeneration.load();
        while (done < generation && !owner.completedGeneration.compare_exchange_weak (done, generation))
        {
        }
    }
}

void CabModule::setRenderGateForTesting (std::function<void (int generation)> gate)
{
    renderer->setGate (std::move (gate));
}

// The counter rises before the request is posted, so the status reads as calculating from this
// point on.
void CabModule::sendRequest (const Request& request)
{
    const int generation = ++requestedGeneration;
    renderer->post (request, generation);
}

void CabModule::updateOnMessageThread()
{
    // Comes before the early returns, so retired items are collected even when no setting has
    // changed.
    collectRetired();
    if (tree == nullptr)
        return;
    const auto request = currentRequest();
    if (request == requested)
        return;
    // Remembered before the render is done, so the next call with unchanged settings does not send
    // it again.
    requested = request;
    if (!quality.isNonRealtime())
    {
        sendRequest (request);
        return;
    }
    // Offline the upkeep runs on the rendering thread: the responses are rendered here and play from
    // the next block, whatever the machine's speed.
    const int generation = ++requestedGeneration;
    render (request, generation);
    // Raises the counter without lowering it, as the renderer thread does, since both may write
    // it.
    auto done = completedGeneration.load();
    while (done < generation && !completedGeneration.compare_exchange_weak (done, generation))
    {
    }
}

// Absent means the caller renders the recipe, refused means the file exists but could not be used,
// and loaded means the response has been filled. The response is untouched in the first two cases.
CabModule::UserLoad CabModule::loadUserResponse (Response& response, const juce::String& path, double rate, int mic)
{
    // A path from a saved state: only an absolute one that names an existing file is opened.
    if (!juce::File::isAbsolutePath (path) || !juce::File (path).exists())
        return UserLoad::absent;
    const juce::File file (path);
    // The length limit is counted in samples at the request's rate: a limit of 2 s at 48000 Hz
    // would be 96000. The file's own rate is kept with its samples below.
    auto loaded = readUserImpulseResponse (file, (juce::int64)std::floor (maxUserResponseSeconds * rate));
    if (!loaded)
    {
        setUserImpulseResponseProblem (
            mic, describeUserImpulseResponseRefusal (file, juce::String::fromUTF8 (loaded.error().message.c_str())));
        return UserLoad::refused;
    }
    // Clears the message of an earlier refusal, which would otherwise remain after a good load.
    setUserImpulseResponseProblem (mic, {});
    response = { std::move (loaded->samples), loaded->rate, true };
    return UserLoad::loaded;
}

// Being overtaken by a newer request does not outdate a render; only prepare raises the limit. The
// second test lets a stopping thread leave a render between its pieces.
bool CabModule::isOutdated (int generation) const noexcept
{
    return generation < oldestWanted.load() || juce::Thread::currentThreadShouldExit();
}

// Serialises the renderer thread and offline updates. prepare calls renderUnlocked directly, so it
// does not wait here for a render under way.
void CabModule::render (const Request& request, int generation)
{
    const juce::ScopedLock rendering (renderLock);
    renderUnlocked (request, generation);
}

// Compares the request with the installed one, renders only what differs, then installs the result
// in one go. The slow work runs without the install lock, so both ends take it only briefly.
void CabModule::renderUnlocked (const Request& request, int generation, bool withRoomPair)
{
    Request previous;
    bool hadInstalled = false;
    {
        const juce::ScopedLock installing (installLock);
        previous = installed;
        hadInstalled = hasInstalled;
    }
    // Checked between the pieces, so a render that a prepare outdated stops early.
    const auto cancel = [this] { ++cancelledRenders; };
    // A cancelled render returns before anything is installed, so the responses already playing
    // stay as they are.
    if (isOutdated (generation))
        return cancel();

    // These settings affect all the pieces. The sample rate is missing from the list because
    // prepare clears hasInstalled, which forces a full render anyway.
    const bool forceAll = !hadInstalled || request.cab != previous.cab || request.speaker != previous.speaker ||
                          request.room != previous.room || request.quality != previous.quality ||
                          request.sourceImpedance != previous.sourceImpedance;

    const auto& q = qualities[std::clamp (request.quality, 0, 3)];
    dsp::acoustics::RenderSettings settings;
    settings.sampleRate = request.sampleRate;
    settings.closeLength = q.closeLength;
    settings.coneRings = q.rings;
    settings.outerRingSegments = q.segments;
    settings.reflectionOrder = q.order;
    settings.roomMinimumLength = q.roomMinimum;
    settings.sourceImpedanceRatio = request.sourceImpedance;

    const auto& speaker = speakers[(size_t)std::clamp (request.speaker, 0, (int)speakers.size() - 1)];
    const auto& cab = cabs[(size_t)std::clamp (request.cab, 0, (int)cabs.size() - 1)];
    const auto& rooms = RoomModel::all();
    const int roomIndex = std::clamp (request.room, 0, (int)rooms.size() - 1);
    const dsp::acoustics::CabinetAcoustics acoustics (toSpec (speaker), toSpec (cab), rooms[(size_t)roomIndex].room);

    // An empty entry means the piece is unchanged and its source stays. Entries 0 and 1 are the
    // close microphones, 2 and 3 the room pair.
    std::array<std::optional<Response>, 4> responses; // in the order of the engines
    for (size_t m = 0; m < 2; ++m)
    {
        const auto& mic = request.mics[m];
        // Moving the second microphone alone leaves the first one's response untouched.
        if (!forceAll && mic == previous.mics[m])
            continue;
        if (isOutdated (generation))
            return cancel();
        Response response;
        const auto user = mic.irFile.isEmpty() ? UserLoad::absent
                                               : loadUserResponse (response, mic.irFile, request.sampleRate, (int)m);
        // Only a microphone that already has a response can keep it. Without one, a refused file
        // falls through to the recipe, so the slot does not stay empty.
        if (user == UserLoad::refused && hasSource (m))
            continue; // the microphone keeps what it played; the panel says why
        if (user != UserLoad::loaded)
        {
            dsp::acoustics::MicPlacement placement;
            placement.driver = 0;
            // The axis setting is a share of the cone radius: 0.5 with a radius of 0.122 m gives
            // 0.061 m from the centre.
            placement.lateralOffset = mic.axis * speaker.coneRadius;
            // Centimetres to metres: a setting of 5 becomes 0.05.
            placement.distance = mic.distance * 0.01;
            placement.angle = mic.angle;
            const auto& micModel = mics[(size_t)std::clamp (mic.type, 0, (int)mics.size() - 1)];
            response = { toBuffer (acoustics.renderCloseMic (toSpec (micModel), placement, settings)),
                         request.sampleRate, false };
        }
        responses[m] = std::move (response);
    }

    bool pairPending = false;
    {
        const juce::ScopedLock installing (installLock);
        pairPending = roomPairPending;
    }
    // With a room chosen, prepare's first render skips the pair and leaves it pending. The same
    // request then comes back through the renderer: forceAll is false and the microphones match,
    // so the pending flag alone brings in the pair.
    const bool renderRoom =
        withRoomPair && roomIndex != 0 && (forceAll || pairPending || request.roomDistance != previous.roomDistance);
    if (renderRoom)
    {
        if (isOutdated (generation))
            return cancel();
        // The room pair uses a fixed microphone, not the ones chosen for the close positions. That
        // is why a change of microphone does not render the room again.
        const auto& roomMic = mics.size() > 1 ? mics[1] : mics[0];
        auto pair = acoustics.renderRoomPair (toSpec (roomMic), request.roomDistance, 0.6, settings);
        responses[2] = Response { toBuffer (pair.first), request.sampleRate, false };
        responses[3] = Response { toBuffer (pair.second), request.sampleRate, false };
    }

    const juce::ScopedLock installing (installLock);
    // Checked once more under the install lock. prepare raises the limit under the same lock, so a
    // response for the old sample rate cannot be installed after it.
    if (isOutdated (generation))
        return cancel();
    // The last entry is null so that a room pair counts as one render, not two.
    std::atomic<int>* counts[] { &mic1Renders, &mic2Renders, &roomRenders, nullptr };
    for (size_t i = 0; i < responses.size(); ++i)
        if (auto& response = responses[i])
        {
            // Uses the response's own rate, which for a loaded file may differ from the request's:
            // 22050 samples at 44100 Hz are 0.5 s. It must be worked out before the response is
            // moved away below.
            const auto seconds = (float)response->samples.getNumSamples() / (float)response->rate;
            if (i < 2)
                micSeconds[i] = seconds;
            else
                roomSeconds.store (seconds);
            if (counts[i] != nullptr)
                ++*counts[i];
            sources[i] = std::move (*response);
        }
    // The two close microphones share one engine, so a change in either offers the pair. This
    // follows the loop, once both sources are up to date.
    if (responses[0] || responses[1])
        offerPair (closeEngine, 0);
    if (responses[2])
        offerPair (roomEngine, 2);
    closeSeconds.store (std::max (micSeconds[0], micSeconds[1]));
    // With a room chosen but its pair still to come, the flag keeps its old value.
    if (roomIndex == 0)
        roomLoaded.store (false);
    else if (renderRoom)
        roomLoaded.store (true);
    // A render without its room pair leaves it to the next one of the same request.
    roomPairPending = roomIndex != 0 && !renderRoom && (forceAll || pairPending || !withRoomPair);

    // Stored even if a user file was refused, so the same file is not read again until that
    // microphone changes or a full render is due.
    installed = request;
    hasInstalled = true;
    ++renders;
    ready.store (true);
}

// Does nothing until prepare has set a sample rate and a block size.
void CabModule::installLoadedResponses()
{
    const juce::ScopedLock scoped (installLock);
    if (sampleRate > 0.0 && blockSize > 0)
        prepareEnginesExcludingAudio();
}

// Sends any changed settings first, then waits for the newest generation. False means the time ran
// out; the render itself carries on. It sleeps between checks, so it is not for the audio thread.
bool CabModule::waitUntilRendered (int timeoutMs)
{
    updateOnMessageThread();
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)std::max (0, timeoutMs);
    // The render lock is not held while waiting, or the renderer could never finish.
    while (completedGeneration.load() < requestedGeneration.load())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::Thread::sleep (5);
    }
    // Prepares the engines with the finished responses before reporting success.
    installLoadedResponses();
    return true;
}

juce::String CabModule::getRenderStatus() const
{
    return completedGeneration.load() < requestedGeneration.load()
               ? juce::translate ("Calculating cabinet and microphones...")
               : juce::translate ("Cabinet calculated");
}

void CabModule::prepare (double newSampleRate, int maximumBlockSize)
{
    // Nothing here waits for the renderer: a render under way for the old setting is outdated and
    // dropped. The close microphones are rendered here; until a room pair arrives the room plays
    // what it holds.
    {
        const juce::ScopedLock scoped (installLock);
        // With 7 as the last request the limit becomes 8: a running render of 7 is outdated, while
        // the render started further down takes number 8 and passes.
        oldestWanted.store (requestedGeneration.load() + 1);
        sampleRate = newSampleRate;
        // At least one sample, so the buffers and engines are never set up for an empty block.
        blockSize = std::max (1, maximumBlockSize);
        micBuffer.setSize (2, blockSize);
        roomBuffer.setSize (2, blockSize);
        prepareEnginesExcludingAudio();
        hasInstalled = false;
        ready.store (false);
    }
    lastLowCut = -1.0;
    lastHighCut = -1.0;

    if (tree != nullptr)
    {
        // Noting the request here keeps the next updateOnMessageThread from rendering the same
        // settings again.
        requested = currentRequest();
        if (quality.isNonRealtime())
        {
            // Offline the room pair is rendered here as well, so the first block already has the
            // complete sound.
            const int generation = ++requestedGeneration;
            renderUnlocked (requested, generation);
            completedGeneration.store (generation);
            installLoadedResponses();
        }
        else
        {
            // The close microphones render within a few tens of milliseconds: they are there for the
            // first block. A room pair takes longer and follows from the renderer.
            const int generation = ++requestedGeneration;
            renderUnlocked (requested, generation, false);
            installLoadedResponses();
            // Without a room the work is complete. Otherwise sendRequest takes the next number,
            // say 9 after 8, and the status shows calculating until 9 is done, which covers 8 too.
            if (requested.room == 0)
                completedGeneration.store (generation);
            else
                sendRequest (requested);
        }
    }
    // Comes last, after the responses are in place, so playback starts without sound left over
    // from before.
    closeEngine.reset();
    roomEngine.reset();
    clearCutFilters();
}
} // namespace nq::ampsim
