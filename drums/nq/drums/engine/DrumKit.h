#pragma once

#include "nq/drums/engine/BleedRing.h"
#include "nq/drums/engine/KitCalibration.h"
#include "nq/drums/engine/KitSettings.h"
#include "nq/drums/kit/KitInstrument.h"
#include "nq/drums/mixer/CloseMic.h"
#include "nq/drums/content/MeasuredPiece.h"
#include "nq/drums/model/MeasuredInstrument.h"
#include "nq/drums/model/SampledCymbal.h"
#include "nq/drums/mixer/MicRouting.h"
#include "nq/drums/mixer/Mixer.h"
#include "nq/drums/room/RoomStage.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace nq::drums
{
/** Stick speed in m/s for a velocity 0..1 and the kit's velocity curve. */
double stickSpeed (float velocity, float curve) noexcept;

/** The drum plug-in's sound engine: the twelve pieces' instruments, their bleed into every
    microphone, the close microphones, the room stage and the mixer. Built on the message thread;
    settings, MIDI and rendering run on the audio thread, which it never blocks or allocates on. */
class DrumKit
{
public:
    DrumKit();
    ~DrumKit();

    /** Allocates; never while rendering. The block size is raised to 64. */
    void prepare (double sampleRate, int blockSize);
    void setSettings (const KitSettings& settings) noexcept;
    void noteOn (int note, float velocity) noexcept;
    /** Controller 4 (foot) moves the hi-hat pedal; the rest are ignored. */
    void controller (int number, int value) noexcept;
    /** Polyphonic pressure above 63 chokes the note's piece. */
    void aftertouch (int note, int value) noexcept;
    /** Chokes the cymbals; drums ring out. */
    void allNotesOff() noexcept;
    void reset() noexcept;
    /** Pins every instrument's resonator loops to one compiled path; references and benchmarks use it. */
    void setKernelPath (dsp::modal::KernelPath path) noexcept;
    /** Message thread: rebuilds the room responses when room or microphones changed. */
    void updateRoom (const RoomShape& room, const MicSetup& setup);
    /** Offline rendering, on the rendering thread: builds changed room responses before the next chunk. */
    void updateRoomNow (const RoomShape& room, const MicSetup& setup) { roomStage.buildResponsesNow (room, setup); }
    /** Whether the host renders offline, where the room is built on the rendering thread. */
    void setNonRealtime (bool offline) { roomStage.setNonRealtime (offline); }
    /** Renders one chunk of at most the maximum block size into left and right (overwritten). */
    void render (float* left, float* right, int numSamples) noexcept;

    int getMaximumBlockSize() const noexcept { return maximumBlockSize; }
    int getRingLength() const noexcept { return ringLength; }
    Mixer& getMixer() noexcept { return mixer; }
    RoomStage& getRoomStage() noexcept { return roomStage; }
    /** The instrument strokes normally go to: the model, or the measured recording the piece plays. */
    KitInstrument& getInstrument (Piece piece) noexcept
    {
        const auto p = index (piece);
        if (playsRecording (p))
            return *measured[p];
        return *models[p];
    }
    bool hasMeasurement (Piece piece) const noexcept { return measuredData[index (piece)] != nullptr; }
    bool hasBodyFor (Piece piece) const noexcept { return bodyFlags[index (piece)]; }
    bool hasSamplesFor (Piece piece) const noexcept { return sampled[index (piece)] != nullptr; }
    /** The credit of the piece's recorded samples; empty when it plays none. */
    juce::String samplesSource (Piece piece) const
    {
        return hasSamplesFor (piece) ? sampled[index (piece)]->bodySource() : juce::String();
    }
    juce::String measurementSource (Piece piece) const
    {
        return hasMeasurement (piece) ? measuredData[index (piece)]->source : juce::String();
    }
    juce::String bodySource (Piece piece) const;
    /** The largest velocity struck since the last reading; clears it. Any thread. */
    float readHit (Piece piece) noexcept { return hits[index (piece)].exchange (0.0f); }
    /** Samples since the piece last sounded, capped at the ring length. */
    int silenceCounter (Piece piece) const noexcept { return silence[index (piece)]; }
    const MicRouting& getRouting() const noexcept { return routing; }
    const CloseMic& getCloseMic (int channel) const noexcept { return closeMics[static_cast<std::size_t> (channel)]; }

    /** The close, second or far signal of a piece in the last chunk. */
    const float* pieceBuffer (Piece piece, int which) const noexcept
    {
        return pieceBuffers.getReadPointer (3 * static_cast<int> (index (piece)) + which);
    }
    /** A microphone channel of the last chunk after its colouring: 0-13 close, 14/15 overheads, 16/17 room. */
    const float* microphoneBuffer (int channel) const noexcept { return microphones.getReadPointer (channel); }

    /** The level and tone calibration the piece plays with (set by prepare). */
    const PieceCalibration& getCalibration (Piece piece) const noexcept { return calibration[index (piece)]; }
    /** The section a close channel passes after its microphone: neutral except for the kick's match. */
    const dsp::filters::BiquadCoefficients<float>& getChannelFilter (int channel) const noexcept
    {
        return channelFilters[static_cast<std::size_t> (channel)].getCoefficients (0);
    }

private:
    using Calibration = PieceCalibration;

    static std::size_t index (Piece piece) noexcept { return static_cast<std::size_t> (piece); }
    void strikeZone (const Zone& zone, float velocity) noexcept;
    void chokePiece (Piece piece) noexcept;
    void calibrateFar() noexcept;
    /** Sets the kick channels' filters for the kick body variant playing, when it changed. */
    void updateKickMatch() noexcept;
    void renderPieces (int n) noexcept;
    /** Resets the piece's model and recording and clears its buffers of the chunk. */
    void silencePiece (std::size_t p, int n) noexcept;
    void writeRings (int n) noexcept;
    void readPaths (int n) noexcept;

    std::array<std::unique_ptr<KitInstrument>, pieceCount> models;
    std::array<std::unique_ptr<SampledCymbal>, pieceCount> sampled; ///< cymbals with recorded samples, else null
    std::array<std::shared_ptr<const MeasuredPiece>, pieceCount> measuredData; ///< null when the piece has none
    std::array<std::unique_ptr<MeasuredInstrument>, pieceCount> measured; ///< present with measured data
    std::array<bool, pieceCount> bodyFlags {}; ///< a measured body file exists: the model plays, never the recording
    /// Whether the piece plays its measured recording rather than its model. Both instruments live as
    /// long as the kit, so the choice is a flag: nothing is freed when it flips. Any thread may look.
    std::array<std::atomic<bool>, pieceCount> recordingPlays {};
    bool playsRecording (std::size_t p) const noexcept
    {
        return measured[p] != nullptr && recordingPlays[p].load (std::memory_order_relaxed);
    }
    std::array<Calibration, pieceCount> calibration {};
    std::array<int, pieceCount> silence {};
    std::array<std::atomic<float>, pieceCount> hits {};

    std::array<CloseMic, closeChannelCount> closeMics;
    std::array<SectionChain<1>, closeChannelCount> channelFilters {};
    static constexpr int noKickBody = -2;
    int matchedKickVariant = -1; ///< the body variant the kick filters were set for; -1 none yet
    Mixer mixer;
    RoomStage roomStage;
    MicRouting routing {};
    MicSetup routedSetup {};
    bool routingValid = false;
    KitSettings settings {};
    double sampleRate = 48000.0;
    int maximumBlockSize = 64;

    juce::AudioBuffer<float> pieceBuffers, microphones, sympathy, overheadFeed, roomFeed, sampledScratch,
        sampledOverheads;
    std::array<BleedRing, pieceCount> rings; ///< each piece's far signal, read by the microphones at their delays
    int ringLength = 0; ///< 0 until prepared
};
} // namespace nq::drums
