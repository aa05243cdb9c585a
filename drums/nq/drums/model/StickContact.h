#pragma once

#include "nq/drums/model/RandomStart.h"
#include "nq/drums/kit/Catalogs.h"

#include "nq/drums/model/RingRest.h"

#include "nq/dsp/modal/ModalBank.h"

#include <array>
#include <cstdint>

namespace nq::drums
{
/** What a stick hits: a spring, a moved mass and a resistance. */
struct ContactSurface
{
    double stiffness = 0.0; ///< N/m
    double mass = 0.1; ///< kg
    double resistance = 0.0; ///< N s/m
};

/** One collision of a stick with a nonlinear, slightly lossy tip and a surface,
    integrated at eight times the sample rate until the stick bounces off or 30 ms pass. */
class StickContact
{
public:
    void prepare (double sampleRate) noexcept;
    void start (const StickData& stick, const ContactSurface& surface, double speed) noexcept;
    /** The contact force of the next sample; 0 when not active. */
    float step() noexcept;
    void stop() noexcept { active = false; }
    bool isActive() const noexcept { return active; }

private:
    StickData stick {};
    ContactSurface surface {};
    double dt = 1.0 / (8.0 * 48000.0);
    double stickPosition = 0.0, stickVelocity = 0.0;
    double surfacePosition = 0.0, surfaceVelocity = 0.0;
    double previousCompression = 0.0;
    double elapsed = 0.0;
    bool touched = false;
    bool active = false;
};

/** Four contacts in rotation, so quick repeated strokes overlap. */
class ContactPool
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    /** Takes the first idle contact from the next in turn; when all four run, restarts the next one. */
    void start (const StickData& stick, const ContactSurface& surface, double speed) noexcept;
    float step() noexcept;
    bool isActive() const noexcept;

private:
    std::array<StickContact, 4> contacts;
    std::size_t next = 0;
};

/** The ring of the stick itself: a wooden stick's bending modes, the rods' bundle or a beater's thud. */
class StickResonance
{
public:
    /** Allocates. */
    void prepare (double sampleRate);
    void setStick (Stick stick) noexcept;
    /** Varies the modes for the next stroke from its own random state. */
    void strike (float spread) noexcept;
    float process (float force) noexcept;
    /** n calls of process, the modes summed as vectors. */
    void processBlock (const float* force, float* output, int n) noexcept;
    /** Adds the free ring to the output. */
    void renderBlock (float* output, int numSamples) noexcept;
    void reset() noexcept
    {
        bank.reset();
        rest.reset();
    }
    /** Its random draws start again where they started at the first call (see RandomStart). */
    void restartRandom() noexcept { randomStart.restart (randomState); }
    void setKernelPath (dsp::modal::KernelPath path) noexcept { bank.setKernelPath (path); }

private:
    void rebuild (double detune, double damping) noexcept;
    float random() noexcept;

    dsp::modal::ModalBank bank;
    RingRest rest;
    Stick stick = Stick::woodTip;
    float outputGain = 1.0f;
    std::uint32_t randomState = 0x68E31DA4u;
    RandomStart randomStart;
};
} // namespace nq::drums
