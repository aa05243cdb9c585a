#pragma once

#include "nq/piano/board/BoardData.h"
#include "nq/piano/body/BodyResponse.h"
#include "nq/piano/engine/PianoEngine.h"
#include "nq/piano/body/ResponseJobs.h"

#include "nq/dsp/convolution/SwitchingConvolution.h"
#include "nq/dsp/filters/Biquad.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace nq::piano
{
using dsp::convolution::BuiltConvolution;
using dsp::convolution::SwitchingConvolution;

/** How the instrument is heard, from the processor's parameters. */
struct Perspective
{
    float soundboard = 1.0f; ///< board path against the direct string sound
    float micDistance = 0.35f; ///< 0 close pair .. 1 far pair
    float width = 0.7f;
    float roomAmount = 0.25f;
    float lid = 1.0f; ///< 0 closed .. 1 open
};

/** When and how loud a zone reaches one microphone of each pair, directly and by way of the lid. */
struct ZoneArrival
{
    std::int32_t closeDirectDelay = 0;
    float closeDirectGain = 0.0f;
    std::int32_t closeLidDelay = 0;
    float closeLidGain = 0.0f;
    std::int32_t farDirectDelay = 0;
    float farDirectGain = 0.0f;
    std::int32_t farLidDelay = 0;
    float farLidGain = 0.0f;
};

ZoneArrival zoneArrivals (const BoardData& board, std::size_t zone, BoardData::Side side, double micDistance,
                          double sampleRate);

/**
    Turns the engine's sections into the instrument's stereo sound: the board zones reach the microphones
    along direct and lid paths and pass the body (plate) response, the modal board and the direct strings
    are blended, the lid colours, the distance darkens, the width is set and the room is added.

    The responses are built by background jobs: prepare and updateResponses (message thread) only post
    them and return. Until a response arrives the body plays the one before it (dry for the body response,
    no room for the room) and then cross-fades; a build that a newer setting has overtaken stops at its
    next step and is never waited for. process runs on the audio thread without allocating.
*/
class InstrumentBody
{
public:
    /** The jobs build and free the responses; by default a worker thread of the body's own. */
    explicit InstrumentBody (std::unique_ptr<ResponseJobs> jobs = std::make_unique<ResponseWorker>());
    /** Cancels the builds and waits for the running step of one of them. */
    ~InstrumentBody();

    /** Message thread, playback stopped. Allocates; posts the builds the settings need and returns. */
    void prepare (double sampleRate, int maximumBlockSize, ModelKind model, double warmth, double roomSize);
    /** Writes channels 0 and 1 of buffer from start for n <= getMaximumBlockSize samples. */
    void process (juce::AudioBuffer<float>& buffer, int start, int n, const PianoEngine::Section& section,
                  const BoardData& board, const Perspective& perspective) noexcept;
    /** Message thread: posts a build of each response whose settings changed (cancelling an older one
        still under way) and hands responses the audio thread has let go of to the jobs to be freed. */
    void updateResponses (ModelKind model, double warmth, double roomSize);
    /** Audio thread, rendering offline only: waits until every build asked for has landed or given up, so
        what a render sounds like does not depend on the machine's speed. */
    void waitForBuilds() const noexcept;
    void updateLid (float target, int n) noexcept;
    void updateArrivals (const BoardData& board, float micDistance) noexcept;
    void reset() noexcept;

    int getMaximumBlockSize() const noexcept { return maximumBlockSize; }
    float getLid() const noexcept { return lid; }
    /** Lengths of the responses in play (0 until one arrived); any thread. */
    int getPlateSize() const noexcept { return plate.playingLength(); }
    int getRoomSize() const noexcept { return room.playingLength(); }
    /** How often each response was asked for, and how many builds ran to the end (tests). */
    int getPlateBuilds() const noexcept { return plateBuilds; }
    int getRoomBuilds() const noexcept { return roomBuilds; }
    int getFinishedBuilds() const noexcept { return finishedBuilds.load(); }

private:
    struct DistanceFilter
    {
        double sampleRate = 44100.0;
        int mode = 0; // low-pass
        float g = 0.0f, s = 0.0f;
    };

    /** One kind of response and the newest build asked for; a build checks it between its steps. */
    struct Kind
    {
        explicit Kind (SwitchingConvolution::Empty empty) : player (empty) {}
        SwitchingConvolution player;
        std::atomic<std::uint64_t> wanted { 0 };
    };

    void requestBuild (Kind& kind, int headSize, std::function<StereoResponse()> synthesise);
    /** One build job (the jobs' thread). */
    void build (Kind& kind, int headSize, std::uint64_t generation, const std::function<StereoResponse()>& synthesise,
                double rate, int block);
    void cancelBuilds();
    void discard (std::unique_ptr<BuiltConvolution> response);

    std::array<std::vector<float>, 4> delayLines; ///< lineLength samples, then a copy of the first maxBlock
    std::size_t lineLength = 0;
    std::array<std::array<ZoneArrival, 2>, 4> arrivals {};
    std::size_t writeIndex = 0;
    const BoardData* arrivalBoard = nullptr;
    float arrivalDistance = -1.0f;
    Kind plateKind { SwitchingConvolution::Empty::dry };
    Kind roomKind { SwitchingConvolution::Empty::silent };
    SwitchingConvolution& plate = plateKind.player;
    SwitchingConvolution& room = roomKind.player;
    std::mutex delivery; // a finished build and a cancellation do not cross (builder and message thread)
    std::atomic<int> finishedBuilds { 0 };
    std::atomic<int> buildsUnderWay { 0 }; // asked for and neither landed nor given up
    juce::AudioBuffer<float> work1, work2;
    std::array<DistanceFilter, 2> distanceFilter {};
    std::array<dsp::filters::Biquad<float>, 6> lidFilter {};
    float lid = 1.0f, lastLid = -1.0f, lidGain = 1.0f, lidWidth = 1.0f;
    double sampleRate = 0.0;
    int maximumBlockSize = 256;
    int builtModel = -1;
    double builtWarmth = -1.0, builtRoomSize = -1.0, builtSampleRate = 0.0;
    int builtBlockSize = 0;
    int plateBuilds = 0, roomBuilds = 0;
    std::unique_ptr<ResponseJobs> jobs; // last: it goes first, before what its jobs deliver to
};
} // namespace nq::piano
