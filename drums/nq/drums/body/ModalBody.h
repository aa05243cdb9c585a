#pragma once

#include "nq/drums/model/RandomStart.h"
#include "nq/drums/body/BodyData.h"
#include "nq/drums/model/MeasuredVoice.h"

#include "nq/dsp/modal/ModalBank.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace nq::drums
{
/** A measured drum or cymbal body ringing: the body's modes on four resonator banks (the late
    part, fast and slow early parts, and the bloom that rises into the late part), struck from
    recorded hits, their pitch gliding with the level and wandering a little, and the hit's noise
    residual played by a measured voice. Renders into the close, second and far microphones.

    Allocates only in prepare(); every other call runs on the kit's audio thread. The body data
    is not owned: the owner keeps it alive while it is attached. */
class ModalBody
{
public:
    static constexpr std::size_t maxModes = 2048;
    static constexpr int chunk = 64;

    enum Bank
    {
        mainBank,
        fastEarlyBank,
        bloomBank,
        slowEarlyBank,
        bankCount
    };

    /** Sizes every table for 2048 modes. Allocates. Call setBody() after it. */
    void prepare (double sampleRate);
    /** Attaches a body (null detaches) and derives decays, weights and mode sets from it. */
    void setBody (const BodyData* body) noexcept;
    const BodyData* getBody() const noexcept { return body; }
    void reset() noexcept;
    /** Its random draws start again where they started at the first call (see RandomStart). */
    void restartRandom() noexcept { randomStart.restart (randomState); }

    void setResponse (float glideScale, float glideLimit, float glideExponent, float modalGain) noexcept;
    void setCalibration (float levelDamping, float residualGain, float onsetTime, bool twoMicExcitation) noexcept;
    void setNoteLevel (int note, float level) noexcept;
    void setNoteFarLevel (int note, float level) noexcept;
    /** Pitch factor 0.25..4 and sustain factor 0.05..8; rebuilds the modes when either changed. */
    void setShaping (float pitchFactor, float sustainFactor) noexcept;
    void setExtraDamping (float perSecond) noexcept;
    /** Per-mode frequency, decay and excitation factors and three overall ratios for the residual. */
    void setMorph (std::span<const float> frequency, std::span<const float> decay, std::span<const float> gain,
                   float level, float pitch, float damping) noexcept;
    /** The list is viewed, not copied: it must stay alive and unchanged while it is set. */
    void setStrikeColour (std::span<const float> colour, float level) noexcept
    {
        strikeColour = colour;
        colourLevel = level;
    }

    void strike (int note, float velocity, float variation) noexcept;

    /** Adds count samples to the buffers; far may be null. */
    void render (float* close, float* far, int count) noexcept;
    /** Adds count samples to the buffers; second and far may be null. */
    void render (float* close, float* second, float* far, int count) noexcept;
    bool isActive() const noexcept;

    /** Chooses the compiled loops of the banks and the residual voice. */
    void setKernelPath (dsp::modal::KernelPath path) noexcept;

    /** What tests read. */
    const std::vector<dsp::modal::Mode>& getBankModes (int bank) const noexcept
    {
        return bankModes[static_cast<std::size_t> (bank)];
    }
    const std::vector<std::size_t>& getBankIndex (int bank) const noexcept
    {
        return bankIndex[static_cast<std::size_t> (bank)];
    }
    const dsp::modal::ModalBank& getBank (int bank) const noexcept { return banks[static_cast<std::size_t> (bank)]; }
    std::int64_t getRemaining (int bank) const noexcept { return bankRemaining[static_cast<std::size_t> (bank)]; }
    const std::vector<float>& getZoneFarRatio() const noexcept { return zoneFarRatio; }
    const std::vector<float>& getZoneFarGain() const noexcept { return zoneFarGain; }
    float getDecayFloor (std::size_t mode) const noexcept { return decayFloor[mode]; }
    float getSustainWeight (std::size_t mode) const noexcept { return sustainWeight[mode]; }
    float getExtraWeight (std::size_t mode) const noexcept { return extraWeight[mode]; }
    float getGlideWeight (std::size_t mode) const noexcept { return glideWeight[mode]; }
    float getModeDetune (std::size_t mode) const noexcept { return modeDetune[mode]; }
    float getMainAmplitude (std::size_t mode) const noexcept { return exciteAmplitude[mainBank][mode]; }
    float getMainPhase (std::size_t mode) const noexcept { return excitePhase[mainBank][mode]; }
    float getExciteAmplitude (int bank, std::size_t position) const noexcept
    {
        return exciteAmplitude[static_cast<std::size_t> (bank)][position];
    }
    float getOtherShare (std::size_t mode) const noexcept { return otherShare[mode]; }
    float getMeasuredDecay (std::size_t mode) const noexcept { return measuredDecay[mode]; }
    float getNoteLevel (int note) const noexcept { return noteLevel[static_cast<std::size_t> (note)]; }
    float getPitchFactor() const noexcept { return pitchFactor; }
    float getSustainFactor() const noexcept { return sustainFactor; }
    float getLevelDecayFactor() const noexcept { return levelDecayFactor; }
    float getGlideDrive() const noexcept { return glideDrive; }
    float getReferenceEnergy() const noexcept { return referenceEnergy; }
    bool usesSecondMic() const noexcept { return secondMic; }
    const BodyHit* getLastHit() const noexcept { return lastHit; }
    const BodyZone* getLastZone() const noexcept { return lastZone; }
    float getWanderFastCoeff() const noexcept { return wanderFastCoeff; }
    float getWanderSlowCoeff() const noexcept { return wanderSlowCoeff; }
    float getWanderNorm() const noexcept { return wanderNorm; }
    /** How often the modes were rebuilt and the nonlinearity ran; what tests count. */
    int getRebuildCount() const noexcept { return rebuildCount; }
    int getNonlinearityCount() const noexcept { return nonlinearityCount; }
    /** The late decay rate of a mode as the decay model gives it now. */
    double mainDecayOf (std::size_t mode) const noexcept
    {
        return static_cast<double> (tailRate (mode)) + extraFor (mode);
    }
    /** The onset ramp of the last strike, in samples. */
    std::size_t getLastRamp() const noexcept { return lastRamp; }

private:
    using ModeTable = std::vector<float>;

    std::size_t modeCount() const noexcept;
    float sustainDivisor (std::size_t mode) const noexcept;
    float tailRate (std::size_t mode) const noexcept;
    float extraFor (std::size_t mode) const noexcept { return extraWeight[mode] * extraDamping; }
    double earlyDecayOf (std::size_t mode) const noexcept;
    void updateDecayFloor() noexcept;
    void updateGlideWeights() noexcept;
    void rebuildModes() noexcept;
    void shapeResidual() noexcept;
    void silence() noexcept;
    void advanceNonlinearity() noexcept;
    void renderChunks (float* close, float* second, float* far, int count, bool withTap, bool threeWay) noexcept;
    float random() noexcept;
    bool sounds (int bank) const noexcept
    {
        return bank == mainBank || bank == slowEarlyBank || bankRemaining[static_cast<std::size_t> (bank)] > 0;
    }
    /** Amplitude, phase and the two gains of one mode seen by one or both microphones. */
    void excite (float close, float other, float closePhase, float otherPhase, float share, float& amplitude,
                 float& phase, dsp::modal::Mode& mode) const noexcept;

    double sampleRate = 48000.0;
    const BodyData* body = nullptr;
    float loudest = 1.0f;
    std::vector<float> zoneFarRatio, zoneFarGain;
    float extraDamping = 0.0f;
    float glideScale = 1.0f, glideLimit = 1.0f, glideExponent = 0.0f;
    float levelDamping = 0.0f, residualGain = 1.0f;
    std::array<float, 128> noteLevel = filled (1.0f), noteFarLevel = filled (1.0f);
    float onsetTime = 0.0f;
    bool twoMicExcitation = false;
    float levelDecayFactor = 1.0f;
    const BodyZone* lastZone = nullptr;
    const BodyHit* lastHit = nullptr;
    float glideDrive = 1.0f;
    float modalGain = 1.0f;
    float pitchFactor = 1.0f;
    float sustainFactor = 1.0f;
    bool secondMic = false;

    std::array<dsp::modal::ModalBank, bankCount> banks;
    std::array<std::vector<dsp::modal::Mode>, bankCount> bankModes;
    std::array<std::vector<std::size_t>, bankCount> bankIndex;
    std::vector<bool> earlyUsed, bloomUsed;
    // Excitation of a strike per bank position; gain tables are scratch for one bank.
    std::array<ModeTable, bankCount> exciteAmplitude, excitePhase;
    ModeTable outputGains, tapGains, detuneGather;
    std::array<double, bankCount> bankMinDecay {};
    std::array<std::int64_t, bankCount> bankRemaining {};
    ModeTable otherShare;
    ModeTable morphFrequency, morphDecay, morphGain;
    float morphLevel = 1.0f;
    std::span<const float> strikeColour;
    float colourLevel = 1.0f;
    float morphPitch = 1.0f;
    float morphDamping = 1.0f;
    ModeTable sustainWeight, extraWeight, decayFloor, measuredDecay, modeDetune, glideWeight, wanderFast, wanderSlow;
    float wanderFastCoeff = 0.1f, wanderSlowCoeff = 0.01f, wanderNorm = 1.0f;
    float referenceEnergy = 1.0e-9f;
    std::int32_t updateCountdown = 0;
    MeasuredVoice residualVoice;
    alignas (32) std::array<float, chunk> blockOutput {}, blockTap {};
    std::uint32_t randomState = 1374772797u;
    RandomStart randomStart;
    std::size_t lastRamp = 0;
    int rebuildCount = 0, nonlinearityCount = 0;

    static constexpr std::array<float, 128> filled (float value) noexcept
    {
        std::array<float, 128> table {};
        table.fill (value);
        return table;
    }
};
} // namespace nq::drums
