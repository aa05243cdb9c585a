// The cabinet's rendering: requests, the renderer thread, installing responses and prepare.
#include "nq/ampsim/acoustics/CabinetAcoustics.h"
#include "nq/ampsim/cab/CabRenderer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace nq::ampsim
{
namespace
{
struct QualitySettings
{
    double closeLength;
    int rings, segments, order;
    double roomMinimum;
};

constexpr QualitySettings qualities[] { { 0.021, 6, 12, 1, 0.25 },
                                        { 0.043, 10, 20, 2, 0.35 },
                                        { 0.085, 14, 28, 3, 0.6 },
                                        { 0.17, 18, 36, 4, 1.5 } };
} // namespace

bool isRegularFile (const juce::File& file)
{
    struct stat info
    {
    };
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

void CabModule::Renderer::post (const Request& request, int generation)
{
    {
        const juce::ScopedLock scoped (lock);
        pending = request;
        pendingGeneration = generation;
        hasWork = true;
    }
    notify();
}

void CabModule::Renderer::run()
{
    while (!threadShouldExit())
    {
        Request work;
        int generation = 0;
        bool found = false;
        {
            const juce::ScopedLock scoped (lock);
            if (hasWork)
            {
                work = pending;
                generation = pendingGeneration;
                hasWork = false;
                found = true;
            }
        }
        if (!found)
        {
            wait (-1);
            continue;
        }
        owner.render (work);
        auto done = owner.completedGeneration.load();
        while (done < generation && !owner.completedGeneration.compare_exchange_weak (done, generation))
        {
        }
    }
}

void CabModule::sendRequest (const Request& request)
{
    const int generation = ++requestedGeneration;
    renderer->post (request, generation);
}

void CabModule::updateOnMessageThread()
{
    if (tree == nullptr)
        return;
    const auto request = currentRequest();
    if (request == requested)
        return;
    requested = request;
    sendRequest (request);
}

bool CabModule::loadUserResponse (ResponseMailbox& mailbox, const juce::String& path)
{
    // Only regular files: a pipe or device named in a project would block the renderer in open.
    if (!juce::File::isAbsolutePath (path))
        return false;
    const juce::File file (path);
    if (!isRegularFile (file))
        return false;
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels <= 0 || !(reader->sampleRate > 0.0))
        return false;
    const auto limit = (juce::int64)std::floor (0.2 * sampleRate);
    const int length = (int)std::min<juce::int64> (reader->lengthInSamples, std::max<juce::int64> (1, limit));
    juce::AudioBuffer<float> buffer (1, length);
    if (!reader->read (&buffer, 0, length, 0, true, false))
        return false;
    for (int i = 0; i < length; ++i)
        if (!std::isfinite (buffer.getSample (0, i)))
            buffer.setSample (0, i, 0.0f);
    mailbox.post (std::move (buffer), reader->sampleRate, true);
    return true;
}

void CabModule::render (const Request& request)
{
    const juce::ScopedLock scoped (renderLock);
    if (request.sampleRate != sampleRate)
        return;

    const bool forceAll = !hasInstalled || request.cab != installed.cab || request.speaker != installed.speaker || request.room != installed.room || request.quality != installed.quality || request.sourceImpedance != installed.sourceImpedance;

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

    std::atomic<int>* counts[] { &mic1Renders, &mic2Renders };
    for (size_t m = 0; m < 2; ++m)
    {
        const auto& mic = request.mics[m];
        if (!forceAll && mic == installed.mics[m])
            continue;
        ++*counts[m];
        if (mic.irFile.isNotEmpty() && loadUserResponse (mailboxes[m], mic.irFile))
            continue;
        dsp::acoustics::MicPlacement placement;
        placement.driver = 0;
        placement.lateralOffset = mic.axis * speaker.coneRadius;
        placement.distance = mic.distance * 0.01;
        placement.angle = mic.angle;
        const auto& micModel = mics[(size_t)std::clamp (mic.type, 0, (int)mics.size() - 1)];
        mailboxes[m].post (toBuffer (acoustics.renderCloseMic (toSpec (micModel), placement, settings)),
                           request.sampleRate, false);
    }

    if (roomIndex == 0)
        roomLoaded.store (false);
    else if (forceAll || request.roomDistance != installed.roomDistance)
    {
        ++roomRenders;
        const auto& roomMic = mics.size() > 1 ? mics[1] : mics[0];
        const auto pair = acoustics.renderRoomPair (toSpec (roomMic), request.roomDistance, 0.6, settings);
        mailboxes[2].post (toBuffer (pair.first), request.sampleRate, false);
        mailboxes[3].post (toBuffer (pair.second), request.sampleRate, false);
        roomLoaded.store (true);
    }

    installed = request;
    hasInstalled = true;
    ++renders;
    ready.store (true);
}

void CabModule::prepareEngines()
{
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32)blockSize, 1 };
    for (auto* engine : { &mic1Engine, &mic2Engine, &roomLeftEngine, &roomRightEngine })
        engine->prepare (spec);
}

void CabModule::deliverResponses() noexcept
{
    mailboxes[0].deliver (mic1Engine);
    mailboxes[1].deliver (mic2Engine);
    mailboxes[2].deliver (roomLeftEngine);
    mailboxes[3].deliver (roomRightEngine);
}

void CabModule::prepareEnginesExcludingAudio()
{
    holdAudio.store (true);
    while (audioInside.load())
        std::this_thread::yield();
    deliverResponses();
    prepareEngines();
    holdAudio.store (false);
}

void CabModule::installLoadedResponses()
{
    const juce::ScopedLock scoped (renderLock);
    if (sampleRate > 0.0 && blockSize > 0)
        prepareEnginesExcludingAudio();
}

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
    {
        const juce::ScopedLock scoped (renderLock);
        sampleRate = newSampleRate;
        blockSize = std::max (1, maximumBlockSize);
        micBuffer.setSize (2, blockSize);
        roomBuffer.setSize (2, blockSize);
        prepareEngines();
        hasInstalled = false;
        ready.store (false);
        roomLoaded.store (false);
    }
    lastLowCut = -1.0;
    lastHighCut = -1.0;

    if (tree != nullptr)
    {
        requested = currentRequest();
        if (nonRealtime.load())
        {
            render (requested);
            completedGeneration.store (++requestedGeneration);
            installLoadedResponses();
        }
        else
            sendRequest (requested);
    }
    for (auto* engine : { &mic1Engine, &mic2Engine, &roomLeftEngine, &roomRightEngine })
        engine->reset();
    lowCutState = {};
    highCutState = {};
}
} // namespace nq::ampsim
