#pragma once

#include "nq/drums/model/RandomStart.h"
#include "nq/drums/content/MeasuredPiece.h"

#include "nq/dsp/modal/ModalBank.h"
#include "nq/dsp/modal/ModalKernels.h"

#include <array>
#include <cstdint>

namespace nq::drums
{
/** How a measured hit is bent to the settings. */
struct MeasuredShaping
{
    float pitch = 1.0f; ///< ratio on mode frequencies and band centres
    float decayScale = 1.0f; ///< factor on decay times (the envelope after its first 15 ms)
    float extraDecay = 0.0f; ///< 1/s added to every mode and to the noise fade
};

/** Resynthesises measured hits for the close, second and far microphones: their modes ring on one
    modal bank per microphone, their noise is white noise through 32 band-pass pairs whose levels
    follow the measured band envelopes. Up to four hits overlap. Allocates only in prepare(). */
class MeasuredVoice
{
public:
    static constexpr int slotCount = 4;
    static constexpr int maxBands = 32;
    static constexpr std::size_t maxModes = 24;

    /** Allocates. */
    void prepare (double sampleRate);
    void reset() noexcept;
    /** Its random draws start again where they started at the first call (see RandomStart). */
    void restartRandom() noexcept { randomStart.restart (noiseState); }
    void setShaping (const MeasuredShaping& shaping) noexcept { this->shaping = shaping; }
    void setExtraDamping (float perSecond) noexcept { extraDamping = perSecond > 0.0f ? perSecond : 0.0f; }
    /** The hit's data must outlive its sounding. */
    void play (const MeasuredHit& hit, float level, float farGain) noexcept;
    /** Adds numSamples to each buffer that is not null. */
    void render (float* close, float* second, float* far, int numSamples) noexcept;
    bool isActive() const noexcept;

    /** Chooses the compiled band-noise loop for this voice and its banks; an unavailable path
        falls back to baseline. The default is the fastest this processor runs. */
    void setKernelPath (dsp::modal::KernelPath path) noexcept;

    /** What tests read. */
    int getBandCount() const noexcept { return bandCount; }
    float getBandCentre (int band) const noexcept { return centre[static_cast<std::size_t> (band)]; }
    float getDesignFrequency (int band) const noexcept { return designFrequency[static_cast<std::size_t> (band)]; }
    bool isSlotActive (int slot) const noexcept { return slots[static_cast<std::size_t> (slot)].active; }
    const MeasuredHit* getSlotHit (int slot) const noexcept { return slots[static_cast<std::size_t> (slot)].hit; }
    /** The band's level in dB at a time, the decay scale stretching all but the first 15 ms. */
    float envelopeDb (const MeasuredSignal& signal, int band, double time) const noexcept;

private:
    struct Slot
    {
        const MeasuredHit* hit = nullptr;
        float level = 0.0f;
        double time = 0.0;
        float fade = 1.0f;
        bool active = false;
        float farGain = 1.0f;
    };
    using Lanes = std::array<float, maxBands>;
    struct Microphone
    {
        alignas (32) Lanes s1 {}, s2 {}, s3 {}, s4 {};
        alignas (32) Lanes current {}, target {}, step {};
    };

    struct BandFilters
    {
        const float *b0, *b2, *a1, *a2, *gain;
    };
    using BandKernel = float (*) (const BandFilters&, Microphone&, const float* noise) noexcept;
    static float bandsBaseline (const BandFilters&, Microphone&, const float* noise) noexcept;
    static float bandsAvx2Fma (const BandFilters&, Microphone&, const float* noise) noexcept;
    static float runBands (const BandFilters&, Microphone&, const float* noise) noexcept;

    void configureBands (const MeasuredSignal& signal) noexcept;
    void updateEnvelopes() noexcept;
    float noise() noexcept;
    static const MeasuredSignal& signalOf (const MeasuredHit& hit, int microphone) noexcept;

    double sampleRate = 48000.0;
    MeasuredShaping shaping {};
    float extraDamping = 0.0f;
    std::array<Slot, slotCount> slots {};
    int nextSlot = 0;
    std::array<dsp::modal::ModalBank, 3> banks;
    int bandCount = 0;
    alignas (32) Lanes centre {}, designFrequency {}, b0 {}, b2 {}, a1 {}, a2 {}, gain {}, timeConstant {};
    std::array<Microphone, 3> microphones {};
    int updateCounter = 0;
    float silenceTime = 1.0e9f;
    std::uint32_t noiseState = 0x7F4A7C15u;
    RandomStart randomStart;
    BandKernel bandKernel =
        dsp::modal::detail::bestAvailablePath() == dsp::modal::KernelPath::avx2Fma ? bandsAvx2Fma : bandsBaseline;
};
} // namespace nq::drums
