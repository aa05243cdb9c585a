#pragma once

#include "nq/wave/engine/Modulation.h"

#include <array>
#include <cstdint>

namespace nq::wave::engine
{
/** The filter's seven responses, the choice index of "vcf1.type". */
enum FilterType : std::int32_t
{
    Lp24 = 0,
    Lp12,
    Bp12,
    Bp24,
    Hp12,
    Hp24,
    Notch
};

/** The LFO waveforms, the choice index of "lfoN.shape". */
enum LfoShape : std::int32_t
{
    Sine = 0,
    Triangle,
    Saw,
    Square,
    RandomSteps
};

struct OscillatorSettings
{
    std::int32_t table = 0;
    float position = 0.4f;
    std::int32_t octave = 0;
    float semitones = 0.0f;
    float fine = 0.0f; // cents
    float level = 0.0f;
    float pan = 0.0f;
    std::int32_t unison = 1;
    float detune = 0.2f;
    float spread = 0.5f;
};

struct EnvelopeSettings
{
    float attack = 5.0f; // ms
    float decay = 300.0f; // ms
    float sustain = 0.7f;
    float release = 300.0f; // ms
};

struct ModulationSettings
{
    ModSource source = ModSource::None;
    ModTarget target = ModTarget::None;
    float amount = 0.0f;
};

/** Every per-block setting of the voice engine, refilled from the parameters at the start of each block. */
struct EngineSettings
{
    std::array<OscillatorSettings, 3> oscillators { { { .level = 0.8f }, {}, {} } };
    float subLevel = 0.0f;
    bool subSquare = false;
    float noiseLevel = 0.0f;
    float cutoff = 2000.0f; // Hz
    float resonance = 0.2f;
    float envelopeAmount = 3.0f; // octaves
    float keyTracking = 0.5f;
    float drive = 0.0f; // dB
    FilterType filterType = Lp24;
    EnvelopeSettings envelope1;
    EnvelopeSettings envelope2;
    std::array<LfoShape, 2> lfoShape { Sine, Triangle };
    std::array<float, 2> lfoRate { 4.0f, 0.5f };
    std::array<ModulationSettings, 16> modulations {};
    std::int32_t voiceMode = 0; // 0 Poly, 1 Mono, 2 Legato
    float glide = 0.0f; // ms
    float pitch = 0.0f; // semitones
    std::int32_t voices = 8;
    std::array<float, 4> macros {};
    float chorusMix = 0.0f;
    float chorusRate = 0.6f;
    float chorusDepth = 0.5f;
    float delayMix = 0.0f;
    float delayTime = 0.375f; // seconds
    float delayFeedback = 0.35f;
    bool delayPingPong = true;
    float reverbMix = 0.0f;
    float reverbSize = 0.5f;
    float reverbDamping = 0.4f;
    float powerDrive = 12.0f; // dB
    float dizoAmount = 0.0f;
    float masterVolume = -12.0f; // dB
};
} // namespace nq::wave::engine
