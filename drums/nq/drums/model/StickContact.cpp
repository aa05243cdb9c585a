/*
 * Turns a stroke into a contact force and that force into the stick's own ring. A pool hands each
 * stroke to one of its contacts, which integrates stick and surface in substeps and gives one
 * averaged force a sample; the pool adds up the forces of the contacts still running. The
 * resonance is a separate stage that is fed a force: it builds a few modes for the chosen stick,
 * varies them per stroke and runs them through a modal bank, which it resets once the ring has
 * settled. Prepare each class before use, since step size and bank depend on the sample rate.
 */
#include "nq/drums/model/StickContact.h"

#include "nq/dsp/generators/RandomUnit.h"
#include "nq/dsp/generators/Xorshift32.h"
#include "nq/dsp/core/PolynomialMath.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace nq::drums
{
namespace
{
/** compression^exponent for a compression above 0, through the inline log and exp (within about 1e-10
    relative of libm's pow, at a fraction of its cost: a stroke takes it eight times a sample); a power
    below e^-700 is 0. */
double compressionPower (double compression, double exponent) noexcept
{
    // Written as a negated comparison so that a NaN also ends here as 0 and never reaches the
    // logarithm.
    if (!(compression >= 1.0e-300))
        return 0.0;
    const double a = exponent * dsp::poly::log (compression);
    if (a < -700.0)
        return 0.0;
    // A product of 700 or more goes to std::pow, as the inline exp is used only between -700 and
    // 700.
    return a < 700.0 ? dsp::poly::exp (a) : std::pow (compression, exponent);
}
} // namespace

void StickContact::prepare (double sampleRate) noexcept
{
    dt = 1.0 / (8.0 * sampleRate);
    active = false;
}

// Overwrites the whole state, so a contact that still runs is cut off and begins anew. The floor
// of 0.01 keeps the stick moving towards the surface: at that speed it crosses the micrometre in
// 0.1 ms, about five samples at 48 kHz.
void StickContact::start (const StickData& newStick, const ContactSurface& newSurface, double speed) noexcept
{
    stick = newStick;
    surface = newSurface;
    stickVelocity = std::max (0.01, speed);
    stickPosition = -1e-6; // a micrometre before the surface
    surfacePosition = surfaceVelocity = 0.0;
    previousCompression = 0.0;
    elapsed = 0.0;
    touched = false;
    active = true;
}

float StickContact::step() noexcept
{
    if (!active)
        return 0.0f;

    // The substeps' divisions by constants as products, worked out once a sample: the divisions
    // stood in each substep's chain of dependent steps.
    const double hysteresisRate = stick.hysteresis / dt;
    // Both masses are divisors here, so neither may be 0.
    const double surfaceStep = dt / surface.mass, stickStep = dt / stick.mass;
    // Semi-implicit in the resistance, so a stiff resistance cannot blow up.
    const double surfaceKeep = 1.0 / (1.0 + dt * surface.resistance / surface.mass);
    double sum = 0.0;
    for (int sub = 0; sub < 8; ++sub)
    {
        const double compression = stickPosition - surfacePosition;
        double force = 0.0;
        if (compression > 0.0)
        {
            const double c = compressionPower (compression, stick.contactExponent);
            // The second term follows the rate of change of the powered compression: it adds force
            // while the tip is pressed in and takes some away as it recovers. The floor at 0 keeps
            // a quickly opening contact from pulling the stick back.
            force = std::max (0.0, stick.contactStiffness * (c + hysteresisRate * (c - previousCompression)));
            // Keeps the power, not the distance, because the next substep takes the difference of
            // powers.
            previousCompression = c;
            touched = true;
        }
        else
        {
            previousCompression = 0.0;
        }
        // Velocity comes first and the position then uses the new velocity; this order keeps the
        // spring's oscillation from gaining energy as a plain explicit step would. Surface and
        // stick get the same force with opposite signs.
        surfaceVelocity = (surfaceVelocity + surfaceStep * (force - surface.stiffness * surfacePosition)) * surfaceKeep;
        surfacePosition += dt * surfaceVelocity;
        stickVelocity -= stickStep * force;
        stickPosition += dt * stickVelocity;
        sum += force;
    }
    elapsed += 8.0 * dt;
    // Tested once a sample, after all substeps. A surface that has run ahead of a stick still
    // moving inwards does not end the contact, so the two can meet again. The force of this last
    // sample is still returned.
    if ((touched && surfacePosition > stickPosition && stickVelocity < 0.0) || elapsed > 0.03)
        active = false;
    // The mean of the eight substeps keeps the impulse: force times sample period equals the sum
    // over the substeps.
    return static_cast<float> (sum / 8.0);
}

void ContactPool::prepare (double sampleRate) noexcept
{
    for (auto& contact : contacts)
        contact.prepare (sampleRate);
    next = 0;
}

void ContactPool::reset() noexcept
{
    for (auto& contact : contacts)
        contact.stop();
}

// With next at 2, contact 2 running and contact 3 idle, contact 3 is taken and next wraps to 0. If
// the search finds none idle, taken is still next.
void ContactPool::start (const StickData& stick, const ContactSurface& surface, double speed) noexcept
{
    std::size_t taken = next;
    for (std::size_t i = 0; i < contacts.size(); ++i)
    {
        const std::size_t candidate = (next + i) % contacts.size();
        if (!contacts[candidate].isActive())
        {
            taken = candidate;
            break;
        }
    }
    contacts[taken].start (stick, surface, speed);
    next = (taken + 1) % contacts.size();
}

float ContactPool::step() noexcept
{
    float sum = 0.0f;
    for (auto& contact : contacts)
        if (contact.isActive())
            sum += contact.step();
    return sum;
}

bool ContactPool::isActive() const noexcept
{
    return std::any_of (contacts.begin(), contacts.end(), [] (const StickContact& c) { return c.isActive(); });
}

void StickResonance::prepare (double sampleRate)
{
    // Eight is the largest number of modes rebuild makes, reached by the rods.
    bank.prepare (sampleRate, 8);
    rebuild (0.0, 0.5);
}

void StickResonance::setStick (Stick newStick) noexcept
{
    // The same stick again keeps the modes as the last strike varied them.
    if (newStick == stick)
        return;
    stick = newStick;
    rebuild (0.0, 0.5);
}

float StickResonance::random() noexcept
{
    randomState = dsp::generators::Xorshift32::advance (randomState);
    return dsp::generators::toUnitFloat (randomState);
}

// Both numbers are drawn even at spread 0, so the random sequence advances equally for any spread.
// Spread 0 gives the neutral 0 and 0.5 that prepare uses; at spread 1 a draw of 1 gives a detune
// of 0.03, which moves the 340 Hz mode to 350.2 Hz.
void StickResonance::strike (float spread) noexcept
{
    const float u1 = random();
    const float u2 = random();
    rebuild ((u1 - 0.5) * spread * 0.06, 0.5 + spread * (u2 - 0.5));
}

void StickResonance::rebuild (double a, double b) noexcept
{
    constexpr double twoPi = 6.283185307179586;
    std::array<dsp::modal::Mode, 8> modes {};
    std::size_t count = 0;
    auto add = [&] (double frequency, double decayRate, double inputGain) {
        modes[count++] = { frequency, decayRate, inputGain, static_cast<float> (twoPi * frequency), 0.0f };
    };

    if (stick == Stick::woodTip || stick == Stick::nylonTip)
    {
        // Damping 0, 0.5 and 1 give 60, 42.5 and 25 ms; the higher modes divide this time and so
        // die sooner.
        const double t = 0.06 - 0.035 * b;
        add ((1.0 + a) * 340.0, 6.91 / t, 1.0);
        add ((1.0 + 1.3 * a) * 937.04, 6.91 / (t / 1.5), 0.5);
        add ((1.0 + 1.6 * a) * 1837.36, 6.91 / (t / 2.0), 1.0 / 3.0);
        add ((1.0 + 1.9 * a) * 3037.22, 6.91 / (t / 2.5), 0.25);
        outputGain = stick == Stick::woodTip ? 1.0f : 0.9f;
    }
    else if (stick == Stick::rods)
    {
        // Odd rods are raised by 2.756, so without detune the first two lie at 1900 and about 5812
        // Hz. The damping argument has no effect on rods or on the beater below.
        for (int k = 0; k < 8; ++k)
            add ((a + 1.0 + 0.11 * k) * 1900.0 * (k % 2 == 1 ? 2.756 : 1.0), 276.4, 0.6);
        outputGain = 0.7f;
    }
    else
    {
        add ((1.0 + a) * 300.0, 575.8333333333334, 0.3);
        outputGain = 0.2f;
    }
    bank.setModes (std::span<const dsp::modal::Mode> (modes.data(), count));
}

float StickResonance::process (float force) noexcept
{
    rest.mustRender (true);
    return bank.processSample (force) * outputGain;
}

void StickResonance::processBlock (const float* force, float* output, int n) noexcept
{
    // The ring lasts some tens of milliseconds; between strokes it rests.
    const bool forced = std::any_of (force, force + std::max (n, 0), [] (float f) { return f != 0.0f; });
    // Whether the block is forced is decided once for all its chunks; a single nonzero sample
    // makes the whole block take the driven loop.
    if (!rest.mustRender (forced))
    {
        std::fill (output, output + std::max (n, 0), 0.0f);
        return;
    }
    std::array<float, 64> taps;
    for (int done = 0; done < n;)
    {
        // Chunks are bounded by the taps buffer: 200 samples run as 64, 64, 64 and 8.
        const int m = std::min (n - done, static_cast<int> (taps.size()));
        if (forced)
            bank.renderDriven (force + done, output + done, taps.data(), static_cast<std::size_t> (m));
        else
        {
            // Between strokes the ring is free, which the free loop does at less cost.
            std::fill (output + done, output + done + m, 0.0f);
            bank.renderBlock (std::span<float> (output + done, static_cast<std::size_t> (m)), {});
        }
        for (int k = done; k < done + m; ++k)
            output[k] *= outputGain;
        done += m;
    }
    if (rest.settle (bank.outputEnergy(), forced))
        bank.reset();
}

void StickResonance::renderBlock (float* output, int numSamples) noexcept
{
    // Returning without a write is right here, because this method adds to the output;
    // processBlock has to write zeros instead.
    if (!rest.mustRender (false))
        return;
    float scratch[64];
    for (int offset = 0; offset < numSamples; offset += 64)
    {
        const int n = std::min (64, numSamples - offset);
        // The ring is made in a scratch buffer so that the gain scales it alone and not what the
        // output already holds.
        std::fill (scratch, scratch + n, 0.0f);
        bank.renderBlock (std::span<float> (scratch, static_cast<std::size_t> (n)), {});
        for (int i = 0; i < n; ++i)
            output[offset + i] += scratch[i] * outputGain;
    }
    if (rest.settle (bank.outputEnergy(), false))
        bank.reset();
}
} // namespace nq::drums
