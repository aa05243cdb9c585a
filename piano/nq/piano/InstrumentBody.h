#pragma once

#include "nq/piano/BoardData.h"
#include "nq/piano/PianoEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>
#include <vector>

namespace nq::piano
{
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

ZoneArrival zoneArrivals (const BoardData& board, std::size_t zone, BoardData::Side side, double micDistance, double sampleRate);

/**
    Turns the engine's sections into the instrument's stereo sound: the board zones reach the microphones
    along direct and lid paths and pass the body (plate) response, the modal board and the direct strings
    are blended, the lid colours, the distance darkens, the width is set and the room is added.

    prepare allocates and builds both responses; process runs on the audio thread without allocating;
    updateResponses runs on the message thread and hands new responses to the convolutions, which load
    them on their own thread and cross-fade.
*/
class InstrumentBody
{
public:
    InstrumentBody();

    void prepare (double sampleRate, int maximumBlockSize, ModelKind model, double warmth, double roomSize);
    /** Writes channels 0 and 1 of buffer from start for n <= getMaximumBlockSize samples. */
    void process (juce::AudioBuffer<float>& buffer, int start, int n, const PianoEngine::Section& section, const BoardData& board, const Perspective& perspective) noexcept;
    /** Rebuilds the responses whose settings changed (message thread). */
    void updateResponses (ModelKind model, double warmth, double roomSize);
    void updateLid (float target, int n) noexcept;
    void updateArrivals (const BoardData& board, float micDistance) noexcept;
    void reset() noexcept;

    int getMaximumBlockSize() const noexcept { return maximumBlockSize; }
    float getLid() const noexcept { return lid; }
    /** Lengths of the responses the convolutions run now (0 until loaded). */
    int getPlateSize() const noexcept { return plate.getCurrentIRSize(); }
    int getRoomSize() const noexcept { return room.getCurrentIRSize(); }
    /** How often each response was built (tests). */
    int getPlateBuilds() const noexcept { return plateBuilds; }
    int getRoomBuilds() const noexcept { return roomBuilds; }

private:
    struct Biquad
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f, s1 = 0.0f, s2 = 0.0f;

        float process (float x) noexcept
        {
            const float y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }
    };

    struct DistanceFilter
    {
        double sampleRate = 44100.0;
        int mode = 0; // low-pass
        float g = 0.0f, s = 0.0f;
    };

    static void load (juce::dsp::Convolution& convolution, const std::vector<float>& left, const std::vector<float>& right, double sampleRate);
    void settle (juce::dsp::Convolution& convolution, int expectedSize);

    std::array<std::vector<float>, 4> delayLines;
    std::array<std::array<ZoneArrival, 2>, 4> arrivals {};
    std::size_t writeIndex = 0;
    const BoardData* arrivalBoard = nullptr;
    float arrivalDistance = -1.0f;
    juce::dsp::Convolution plate;
    juce::dsp::Convolution room { juce::dsp::Convolution::NonUniform { 2048 } };
    juce::AudioBuffer<float> work1, work2;
    std::array<DistanceFilter, 2> distanceFilter {};
    std::array<Biquad, 6> lidFilter {};
    float lid = 1.0f, lastLid = -1.0f, lidGain = 1.0f, lidWidth = 1.0f;
    double sampleRate = 0.0;
    int maximumBlockSize = 256;
    int builtModel = -1;
    double builtWarmth = -1.0, builtRoomSize = -1.0, builtSampleRate = 0.0;
    int plateBuilds = 0, roomBuilds = 0;
    int plateLength = 0, roomLength = 0;
};
} // namespace nq::piano
