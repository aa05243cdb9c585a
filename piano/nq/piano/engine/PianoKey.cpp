/*
 * Couples a hammer to a key's strings and adds the resulting sound to the caller's buffer.
 * Changing the note, bridge coupling or partial levels only marks the strings as unconfigured, and
 * the next strike configures them. While the hammer is in contact, samples run one at a time,
 * since its force depends on the string motion; after that the strings render as a block.
 */
#include "nq/piano/engine/PianoKey.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::piano
{
void PianoKey::prepare (double sampleRate)
{
    samplePeriod = 1.0 / sampleRate;
    chorus.prepare (sampleRate);
    chorus.reset();
    hammer.stop();
    sounding = false;
    configured = false;
    // Needs the new sample period, so it comes after the assignment above.
    updateLongitudinal();
    longitudinalMotion.clear();
}

void PianoKey::reset() noexcept
{
    chorus.reset();
    hammer.stop();
    sounding = false;
    longitudinalMotion.clear();
}

void PianoKey::setNote (const NoteParameters& parameters) noexcept
{
    note = parameters;
    configured = false;
    updateLongitudinal();
    reset();
}

void PianoKey::setBridgeCoupling (std::span<const std::complex<float>> coupling) noexcept
{
    bridgeCoupling = coupling;
    configured = false;
}

void PianoKey::setPartialLevels (std::span<const float> levels) noexcept
{
    partialLevels = levels;
    configured = false;
}

void PianoKey::setLongitudinalCoupling (double coupling) noexcept
{
    longitudinalCoupling = coupling;
    updateLongitudinal();
}

// Hashes note and string number into h in [0, 1), so a note gets the same detuning at every
// strike. Strings sit at evenly spaced centres, each shifted by at most 0.3 u: with three strings
// and h = 0.5 throughout, the result is -u, 0, +u. d needs room for three values whatever the
// string count.
void PianoKey::unisonDetunes (int n, int strings, double u, double* d) noexcept
{
    double h[3];
    for (int k = 0; k < 3; ++k)
    {
        const double x = std::sin (12.9898 * n + 78.233 * k) * 43758.5453;
        h[k] = x - std::floor (x);
    }
    if (strings >= 3)
    {
        d[0] = (0.6 * (h[0] - 0.5) - 1.0) * u;
        d[1] = 0.6 * (h[1] - 0.5) * u;
        d[2] = (0.6 * (h[2] - 0.5) + 1.0) * u;
    }
    else if (strings == 2)
    {
        d[0] = (0.6 * (h[0] - 0.5) - 0.5) * u;
        d[1] = (0.6 * (h[1] - 0.5) + 0.5) * u;
        d[2] = 0.0;
    }
    else
    {
        d[0] = 0.6 * (h[0] - 0.5) * u;
        d[1] = d[2] = 0.0;
    }
}

void PianoKey::strike (const Strike& s) noexcept
{
    // A sounding, configured key keeps its vibration; the new impact adds to it.
    if (!sounding || !configured)
    {
        double detunes[3];
        unisonDetunes (note.note, note.strings, s.voicing.unison, detunes);
        chorus.configure (note, s.voicing, detunes, bridgeCoupling, partialLevels);
        configured = true;
    }

    // Works on a copy, so the scaling below doesn't build up in the note from strike to strike.
    HammerParameters parameters = note.hammer;
    parameters.stiffness *= s.voicing.hardness;
    int struck = note.strings;
    double speed = s.speed;
    if (s.unaCorda)
    {
        if (s.upright)
            speed *= 0.7; // the hammers move closer to the strings
        else
        {
            // Three strings become two; a single string is still struck.
            struck = std::max (note.strings - 1, 1);
            parameters.stiffness *= 0.6; // the shifted action meets softer felt
        }
    }

    chorus.setStruckStrings (struck);
    chorus.beginStrike();
    hammer.strike (parameters, speed, 0.0);
    // The lower bound keeps the division in hammerSample away from zero.
    contactScale = std::clamp ((float)s.contactScale, 0.05f, 4.0f);
    sounding = true;
}

float PianoKey::hammerSample() noexcept
{
    // Taken before this sample's force goes in, so that force is first heard in the next sample.
    const float out = chorus.advance();
    const float y = chorus.tap();
    const double force = hammer.step (y / contactScale, samplePeriod);
    chorus.excite ((float)force * contactScale);
    if (!hammer.isActive())
        chorus.endStrike();
    return out;
}

float PianoKey::render() noexcept { return hammer.isActive() ? hammerSample() : 0.0f; }

void PianoKey::render (std::span<float> out) noexcept
{
    renderStrings (out);
    longitudinalMotion.add (out);
}

void PianoKey::renderStrings (std::span<float> out) noexcept
{
    chorus.updateGlide();
    size_t i = 0;
    // A contact that outlasts this section carries on in the next call; otherwise the strings fill
    // the rest as a block.
    for (; i < out.size() && hammer.isActive(); ++i)
        out[i] += hammerSample();
    if (i < out.size())
        chorus.renderBlock (out.subspan (i));
}

void PianoKey::setDamperEngagement (double engagement) noexcept
{
    if (sounding)
        chorus.setDamperEngagement (engagement);
}

void PianoKey::releaseIfSilent() noexcept
{
    // The hammer test protects a fresh strike, whose strings may still hold almost no energy.
    if (sounding && !hammer.isActive() && chorus.energy() < silentEnergy)
    {
        chorus.reset();
        hammer.stop();
        sounding = false;
        longitudinalMotion.clear();
    }
}

void PianoKey::updateLongitudinal() noexcept
{
    longitudinalMotion.configure (note, longitudinalCoupling, samplePeriod);
}
} // namespace nq::piano
