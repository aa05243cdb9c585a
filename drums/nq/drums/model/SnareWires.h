#pragma once

#include "nq/drums/model/RandomStart.h"

#include "nq/dsp/modal/ModalKernels.h"

#include <array>
#include <cstdint>

namespace nq::drums
{
/** Twelve snare wires below the snare-side head: each a damped spring that the head
    hits through a stiff contact, each collision ringing a small resonance of its own. */
class SnareWires
{
public:
    void prepare (double sampleRate) noexcept;
    /** Wires back to rest against the head; the drawn parameters stay. */
    void reset() noexcept;
    /** Its random draws start again where they started at the first call (see RandomStart). */
    void restartRandom() noexcept { randomStart.restart (randomState); }
    /** Redraws the wires from the tension 0..1 (outside acts as the nearer end); the wires are not moved. */
    void setTension (double tension) noexcept;
    /** One sample: the membrane's drive in, the wires' rattle out. */
    float process (float input) noexcept;
    /** n samples, as n calls of process. */
    void processBlock (const float* input, float* output, int n) noexcept;
    /** Chooses the loop: on AVX2 eight wires run to a vector and four to a half, else four to a
        vector; both give the same samples to the bit. An unavailable path falls back to baseline. */
    void setKernelPath (dsp::modal::KernelPath path) noexcept;
    dsp::modal::KernelPath getKernelPath() const noexcept { return kernelPath; }
    static bool isAvailable (dsp::modal::KernelPath path) noexcept { return dsp::modal::detail::isAvailable (path); }
    /** Whether the wires still move or sound. Wires at rest against the head keep a jitter of
        rounding (their motion sum near 3e-5); the threshold lies above it and some 120 dB below a
        stroke's rattle, where their sound (below 1e-9) is long past hearing. */
    bool isActive() const noexcept { return energy > 1e-4f; }

private:
    double random() noexcept;
    void processBaseline (const float* input, float* output, int n) noexcept;
    void processAvx2 (const float* input, float* output, int n) noexcept;

    static constexpr int wires = 12;
    std::array<float, 16> position {}, velocity {}, spring {}, damping {}, offset {};
    std::array<float, 16> b0 {}, a1 {}, a2 {}, previousForce {}, y1 {}, y2 {};
    double sampleRate = 48000.0;
    float step = 1.0f / (4.0f * 48000.0f);
    float integrator1 = 0.0f, integrator2 = 0.0f;
    float leak = 0.999f;
    float driveGain = 1.0f;
    static constexpr float contactStiffness = 6e8f;
    float energy = 0.0f;
    std::uint32_t randomState = 0x3C6EF372u;
    RandomStart randomStart;
    dsp::modal::KernelPath kernelPath = dsp::modal::detail::bestAvailablePath();
};
} // namespace nq::drums
