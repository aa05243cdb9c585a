/*
 * Makes the sound of one note. While the hammer touches the strings, hammer and chorus exchange
 * position and force sample by sample; afterwards the chorus renders alone in blocks, and a
 * squaring, resonant stage adds the longitudinal part to the result. A new note, coupling or set
 * of partial levels marks the string setup stale through configured, and strike rebuilds it.
 * prepare has to come first, as the hammer steps and filter coefficients depend on its
 * samplePeriod. releaseIfSilent ends the note when hammer and strings have come to rest.
 */
#include "nq/piano/PianoKey.h"

#include <algorithm>
#include <cmath>
#include <immintrin.h>
#include <numbers>

namespace nq::piano
{
namespace
{
/** The largest magnitude in a block, four samples at a time in two registers (a NaN counts for nothing, as
    with std::max: the packed maximum gives its second operand then). */
float peakOf (std::span<const float> x) noexcept
{
    // Clears the sign bit, which gives the absolute value of a float without a branch.
    const __m128 magnitudeMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    __m128 a = _mm_setzero_ps(), b = _mm_setzero_ps();
    std::size_t j = 0;
    for (; j + 8 <= x.size(); j += 8)
    {
        a = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (x.data() + j), magnitudeMask), a);
        b = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (x.data() + j + 4), magnitudeMask), b);
    }
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, _mm_max_ps (a, b));
    float peak = std::max (std::max (lanes[0], lanes[1]), std::max (lanes[2], lanes[3]));
    // Takes the remainder of up to seven samples: of 19, the loop above covers 16 and this one
    // three.
    for (; j < x.size(); ++j)
        peak = std::max (peak, std::abs (x[j]));
    return peak;
}
} // namespace

void PianoKey::prepare (double sampleRate)
{
    samplePeriod = 1.0 / sampleRate;
    chorus.prepare (sampleRate);
    chorus.reset();
    hammer.stop();
    sounding = false;
    configured = false;
    updateLongitudinal();
    clearLongitudinal();
}

void PianoKey::reset() noexcept
{
    chorus.reset();
    hammer.stop();
    sounding = false;
    clearLongitudinal();
}

void PianoKey::setNote (const NoteParameters& parameters) noexcept
{
    note = parameters;
    configured = false;
    // Reads the new note's tension, stiffness and frequencies, so it has to follow the assignment.
    updateLongitudinal();
    reset();
}

void PianoKey::setBridgeCoupling (std::span<const std::complex<float>> coupling) noexcept
{
    bridgeCoupling = coupling;
    // Makes the next strike rebuild the chorus, even on a key that still rings.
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

void PianoKey::unisonDetunes (int n, int strings, double u, double* d) noexcept
{
    double h[3];
    for (int k = 0; k < 3; ++k)
    {
        // The fractional part of a large sine serves as a repeatable random number in 0 to 1, so a
        // given note and string get the same detuning at each rebuild.
        const double x = std::sin (12.9898 * n + 78.233 * k) * 43758.5453;
        h[k] = x - std::floor (x);
    }
    if (strings >= 3)
    {
        // With u = 0.2 and h at 0.5 the strings lie at -0.2, 0 and 0.2. The random part moves each
        // by at most 0.3 u, here 0.06, so they never change order.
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
        // A voicing change alone does not clear configured: a key struck again while ringing keeps
        // its string voicing, and only the hammer stiffness below follows the new one.
        chorus.configure (note, s.voicing, detunes, bridgeCoupling, partialLevels);
        configured = true;
    }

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
            // Three strings become two, and a single string is still struck.
            struck = std::max (note.strings - 1, 1);
            parameters.stiffness *= 0.6; // the shifted action meets softer felt
        }
    }

    chorus.setStruckStrings (struck);
    chorus.beginStrike();
    hammer.strike (parameters, speed, 0.0);
    // hammerSample divides by this, so the lower limit keeps the division away from zero.
    contactScale = std::clamp ((float)s.contactScale, 0.05f, 4.0f);
    sounding = true;
}

float PianoKey::hammerSample() noexcept
{
    // The strings move first and the hammer answers their new position; its force therefore enters
    // the output from the next sample on.
    const float out = chorus.advance();
    const float y = chorus.tap();
    const double force = hammer.step (y / contactScale, samplePeriod);
    // The position was divided by contactScale and the force is multiplied by it: at scale 2 the
    // hammer feels half the displacement and pushes twice as hard.
    chorus.excite ((float)force * contactScale);
    if (!hammer.isActive())
        chorus.endStrike();
    return out;
}

float PianoKey::render() noexcept
{
    // Covers the contact alone; once the hammer has left, this returns 0 without advancing the
    // strings.
    return hammer.isActive() ? hammerSample() : 0.0f;
}

void PianoKey::render (std::span<float> out) noexcept
{
    chorus.updateGlide();
    size_t i = 0;
    // The hammer can leave in mid-block: if it does after 100 of 256 samples, the chorus renders
    // the other 156 in one go.
    for (; i < out.size() && hammer.isActive(); ++i)
        out[i] += hammerSample();
    if (i < out.size())
        chorus.renderBlock (out.subspan (i));
    addLongitudinal (out);
}

void PianoKey::setDamperEngagement (double engagement) noexcept
{
    if (sounding)
        chorus.setDamperEngagement (engagement);
}

void PianoKey::releaseIfSilent() noexcept
{
    // Without the hammer check a fresh strike could be cancelled, since the strings may hold
    // almost no energy at first contact.
    if (sounding && !hammer.isActive() && chorus.energy() < 1e-9f)
    {
        chorus.reset();
        hammer.stop();
        sounding = false;
        clearLongitudinal();
    }
}

void PianoKey::clearLongitudinal() noexcept
{
    smoothed = squareAverage = 0.0f;
    first.stateRe = first.stateIm = second.stateRe = second.stateIm = 0.0f;
}

void PianoKey::updateLongitudinal() noexcept
{
    using std::numbers::pi;
    const double t = samplePeriod;
    // Treats zero strings as one; the tension must not be zero, as its square divides.
    longitudinalGain = (float)(longitudinalCoupling * note.axialStiffness / (std::max (note.strings, 1) * 2.0 * note.tension * note.tension));
    // One-pole smoothing at 7000 Hz; at 48 kHz the coefficient is 1 - exp(-0.916) = 0.60.
    smoothingCoefficient = (float)(1.0 - std::exp (-2.0 * pi * 7000.0 * t));
    squareCoefficient = (float)(1.0 - std::exp (-2.0 * pi * std::max (4.0 * note.frequency, 150.0) * t));

    const auto design = [t] (double f)
    {
        Resonance r;
        // Above 0.4 of the sample rate, 19200 Hz at 48 kHz, the resonance keeps its default
        // values.
        if (f <= 0.4 / t)
        {
            // A quality of 40: 1000 Hz gets a bandwidth of 25 Hz. The gain shrinks with 1 -
            // radius, so a narrower resonance does not ring up louder.
            const double radius = std::exp (-(pi * f / 40.0) * t);
            r.poleRe = (float)(radius * std::cos (2.0 * pi * f * t));
            r.poleIm = (float)(radius * std::sin (2.0 * pi * f * t));
            r.gain = (float)(8.0 * (1.0 - radius));
        }
        return r;
    };
    first = design (note.longitudinalFrequency);
    second = design (2.0 * note.longitudinalFrequency);
}

void PianoKey::addLongitudinal (std::span<float> out) noexcept
{
    const float g = longitudinalGain;
    if (g <= 0.0f)
        return;
    const float peak = peakOf (out);
    if (g * peak < 0.001f && std::abs (first.stateRe) + std::abs (second.stateRe) <= 1e-7f)
    {
        // Keeps the smoother at the latest sample, so the next audible block does not start with a
        // jump from an old value. back() needs a non-empty span.
        if (!out.empty())
            smoothed = out.back();
        return;
    }

    // The states live in locals: the output is float as they are, so written through the members every
    // sample would go through memory and each step would wait on its own store.
    float sm = smoothed, average = squareAverage;
    float re1 = first.stateRe, im1 = first.stateIm, re2 = second.stateRe, im2 = second.stateIm;
    const float pr1 = first.poleRe, pi1 = first.poleIm, g1 = first.gain;
    const float pr2 = second.poleRe, pi2 = second.poleIm, g2 = second.gain;
    const float smoothing = smoothingCoefficient, squaring = squareCoefficient;
    for (float& x : out)
    {
        sm += (x - sm) * smoothing;
        const float square = g * sm * sm;
        average += (square - average) * squaring;
        const float d = square - average; // the squared motion without its slow part
        // One turn of a complex pole. Both new parts need the old pair, hence the temporaries.
        const float nextRe1 = pr1 * re1 - pi1 * im1 + g1 * d;
        const float nextIm1 = pi1 * re1 + pr1 * im1;
        re1 = nextRe1;
        im1 = nextIm1;
        const float nextRe2 = pr2 * re2 - pi2 * im2 + g2 * d;
        const float nextIm2 = pi2 * re2 + pr2 * im2;
        re2 = nextRe2;
        im2 = nextIm2;
        // x was read at the top of the loop, so the squaring follows the string motion and not its
        // own output.
        x += d + im1 + im2;
    }
    smoothed = sm;
    squareAverage = average;
    first.stateRe = re1;
    first.stateIm = im1;
    second.stateRe = re2;
    second.stateIm = im2;
}
} // namespace nq::piano
