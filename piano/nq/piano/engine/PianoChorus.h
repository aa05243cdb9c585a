#pragma once

#include "nq/piano/board/ScaleDesign.h"

#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <span>
#include <vector>

namespace nq::piano
{
/**
    The one to three strings of a key as complex modal partials. For each partial the detuned strings
    are coupled through the bridge; the small coupled system is solved once per configuration and each
    resulting mode then runs as a rotating complex number. The strings' energy raises the pitch slightly
    (loud notes start sharp) and the damper adds damping per mode.

    prepare allocates; everything else runs on the audio thread without allocating.
*/
class PianoChorus
{
public:
    static constexpr int maxPartials = 128;
    static constexpr int maxModes = 512;

    /** The default bridge coupling of a partial at the given frequency. */
    static double bridgeCoupling (double frequencyHz) noexcept { return 0.2 + 2.2e-4 * frequencyHz; }

    /** Allocates and clears; no mode sounds until configure. Message thread. */
    void prepare (double sampleRate);
    /** Zeroes the states and ends a strike; the configuration stays. */
    void reset() noexcept;

    /** Builds every mode of the key from scratch and silences the strings. The detune span holds one
        value (cents) per string; shorter bridge and level spans leave the rest at the defaults. */
    void configure (const NoteParameters& note, const Voicing& voicing, std::span<const double> detuneCents,
                    std::span<const std::complex<float>> bridge, std::span<const float> levels) noexcept;

    /** How many strings the hammer hits, clamped to 1..strings. */
    void setStruckStrings (int count) noexcept;
    /** 0 free to 1 fully damped; changes below 0.005 are ignored. */
    void setDamperEngagement (double engagement) noexcept;
    /** Once per rendered block: the pitch glide from the vibration energy. */
    void updateGlide() noexcept;
    double currentGlide() const noexcept { return appliedGlide; }

    void beginStrike() noexcept;
    void endStrike() noexcept { striking = false; }
    /** One sample of all modes: returns the bridge output and stores the tap. */
    float advance() noexcept;
    /** String displacement at the hammer after the last advance, without what was ringing before the strike. */
    float tap() const noexcept { return lastTap; }
    void excite (float force) noexcept;
    /** Adds the free vibration of a block. */
    void renderBlock (std::span<float> out) noexcept;
    /** The energy of all the instrument's sounding strings in the block before: a group of modes 100 dB below
        it (or below this chorus's own) stops with the silent ones. */
    void setInstrumentEnergy (float energy) noexcept { instrumentEnergy = std::isfinite (energy) ? energy : 0.0f; }
    float energy() const noexcept;

    int getModeCount() const noexcept { return modeCount; }
    int getStringCount() const noexcept { return stringCount; }
    int getStruckStrings() const noexcept { return struckStrings; }
    /** Frequency in Hz of a mode as configured (without glide). */
    double modeFrequency (int mode) const noexcept;
    bool isCompanion (int mode) const noexcept { return companion[(size_t)mode] != 0; }
    int partialOf (int mode) const noexcept { return partialIndex[(size_t)mode]; }

private:
    void updatePole (std::size_t mode) noexcept;
    void updateGains() noexcept;

    double samplePeriod = 1.0 / 48000.0;
    double sampleRate = 48000.0;

    std::vector<std::complex<double>> pole, norm;
    std::vector<std::array<std::complex<double>, 3>> eigenvector;
    std::vector<double> damperWeight;
    std::vector<std::uint16_t> partialIndex;
    std::vector<std::uint8_t> companion;
    std::vector<float> rotationRe, rotationIm, baseRe, baseIm, anglePerSample, glideWeight;
    std::vector<float> powerRe, powerIm, damping; ///< the sounding groups' rotations raised to powerLength, 1 - |r|^2
    std::vector<float> stateRe, stateIm, copyRe, copyIm;
    std::vector<float> inputRe, inputIm, weightRe, weightIm, tapRe, tapIm;
    std::vector<double> excitation;
    std::vector<float> hammerShape;
    std::vector<float> accumulator;
    std::vector<std::uint8_t> groupSilent;

    std::size_t powerLength = 0; ///< 0 once a rotation changed
    int modeCount = 0;
    int renderCount = 0;
    int stringCount = 1;
    int struckStrings = 1;
    double damperRate = 0.0;
    double companionGain = 0.0;
    double engagement = -1.0;
    double glideScale = 0.0;
    double appliedGlide = 0.0;
    double smoothedGlide = 0.0;
    bool striking = false;
    float lastTap = 0.0f;
    float lastChunkEnergy = 0.0f; ///< the groups' energy after the last chunk renderBlock ran
    float instrumentEnergy = 0.0f;
};
} // namespace nq::piano
