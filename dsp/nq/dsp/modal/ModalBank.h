#pragma once

#include "nq/dsp/modal/ModalKernels.h"
#include "nq/dsp/modal/Mode.h"

#include <cstddef>
#include <span>
#include <vector>

namespace nq::dsp::modal
{
/** A bank of independent decaying resonators, each a complex number turned
    by a fixed complex factor every sample; the displacement is its imaginary
    part. Driven sample by sample (force in) or block by block (free
    vibration), it produces a main output and a second weighted sum, the tap.

    A state that turned non-finite (a NaN or infinite force or pluck) is
    silenced by the next sample or block that shows it, as reset() would.

    Only prepare() allocates; everything else may run on the audio thread.
    One thread at a time. */
class ModalBank
{
public:
    /** Sizes the bank for up to capacity modes and clears it, modes included. Allocates. */
    void prepare (double sampleRate, std::size_t capacity);

    /** Silences every mode and cancels a running ramp; modes and gains stay. */
    void reset() noexcept;

    /** Loads modes in order, skipping those at or below 0 Hz or at or above
        Nyquist and ignoring those beyond the capacity. Modes that stay active
        keep ringing; modes that drop out are silenced. */
    void setModes (std::span<const Mode> modes) noexcept;

    /** Sets one mode's decay rate (1/s) and removes any detune of it. index < capacity. */
    void setDecay (std::size_t index, double decay) noexcept;

    /** Replaces the output and tap gains of the first modes. */
    void setGains (std::span<const float> gains, std::span<const float> tapGains) noexcept;

    /** Moves each of the first modes to its base frequency times (1 + offset); not cumulative. */
    void detune (std::span<const float> relativeOffsets) noexcept;

    /** Adds a force sample through each mode's input gain. */
    void excite (float force) noexcept;

    /** Adds amplitude k to the real part of mode k: it then sounds as a * sin(n * theta). */
    void pluck (std::span<const float> amplitudes) noexcept;

    /** Adds mode k an amplitude with a phase: it then sounds as a * cos(n * theta - phi). */
    void pluck (std::span<const float> amplitudes, std::span<const float> phases) noexcept;

    /** The same pluck spread over numSamples rendered samples along a raised
        cosine (at once below 2). A ramp still running lands in full first.
        The ramp advances only in renderBlock(). */
    void pluck (std::span<const float> amplitudes, std::span<const float> phases, std::size_t numSamples) noexcept;

    /** Rotates every mode by one sample and returns the main output. */
    float advance() noexcept;

    /** advance(), then excite(force): the force is heard from the next sample on. */
    float processSample (float force) noexcept;

    /** n times output[j] = advance(), tapOutput[j] = tap(), excite (force[j]), with the mode sums
        taken eight modes to a vector (they may round differently from advance's). A bank whose
        sums turn non-finite is silenced at the end of the run. */
    void renderDriven (const float* force, float* output, float* tapOutput, std::size_t n) noexcept;

    /** Adds the free vibration of output.size() samples to output and, when
        tapOutput is not empty (then at least as long), to tapOutput. While the
        bank rings free, a group of eight modes at the end that has fallen 100 dB
        below the bank's loudest since it was last excited is silenced and no
        longer rendered; exciting or plucking the bank brings every group back. */
    void renderBlock (std::span<float> output, std::span<float> tapOutput) noexcept;

    /** The tap output of the last sample produced. */
    float tap() const noexcept { return lastTap; }

    /** Number of active modes. */
    std::size_t size() const noexcept { return activeModes; }

    /** Sum over active modes of gain^2 * |state|^2. */
    float outputEnergy() const noexcept;

    /** Chooses the compiled loop for renderBlock(); an unavailable path falls
        back to baseline. The default is the fastest this processor runs. */
    void setKernelPath (KernelPath path) noexcept;
    KernelPath getKernelPath() const noexcept { return kernelPath; }
    static bool isAvailable (KernelPath path) noexcept { return detail::isAvailable (path); }

private:
    void storeRotation (std::size_t index, double re, double im) noexcept;
    void renderFree (float* output, float* tapOutput, std::size_t numSamples) noexcept;
    void applyRampStep() noexcept;
    void flushRamp() noexcept;
    /** Silences the bank when the last tap sum, which every state reaches, is not finite. */
    void recoverIfNotFinite (float lastSum) noexcept;
    std::size_t activeGroups() const noexcept { return (activeModes + 7) / 8; }
    /** Silences the groups at the end that have fallen 100 dB below the loudest since the last excitation. */
    void dropQuietGroups() noexcept;
    void wakeAllGroups() noexcept
    {
        liveGroups = activeGroups();
        peakEnergy = 0.0f;
    }

    double sampleRate = 48000.0;
    std::size_t activeModes = 0;

    // Per mode, sized to the capacity.
    std::vector<double> baseAngle, baseCos, baseSin;
    std::vector<double> radiusWork; ///< setModes' decay rates, then their radii

    std::vector<float> radius;

    // Per mode, sized to the capacity rounded up to a multiple of 8; spare
    // lanes keep a zero state so whole groups of eight run without remainders.
    std::vector<float> rotationRe, rotationIm, inputGain, gain, tapGain, stateRe, stateIm, rampRe, rampIm;

    std::size_t rampLength = 0; // 0: no ramp running
    std::size_t rampSteps = 0;
    float rampProgress = 0.0f;
    float lastTap = 0.0f;
    std::size_t liveGroups = 0; ///< groups that may hold a state; those after it are silent
    float peakEnergy = 0.0f; ///< the loudest free ring since the last excitation

    KernelPath kernelPath = detail::bestAvailablePath();
    detail::FreeRenderer renderer = detail::freeRendererFor (kernelPath);
};
} // namespace nq::dsp::modal
