/*
 * Turns key and pedal movements into short contacts that excite four resonators, and mixes the
 * resonators into the output. prepare tunes the resonators and fixes a table of small differences
 * between keys; it has to run before key events, as the untouched table holds zero ratios that
 * strikeTimes divides by. Each event works out levels, durations and delays and sends them through
 * contact, which stamps a seed on each and strikes one resonator. All random values come from one
 * shared state, so the order of the draws is part of the result.
 */
#include "nq/piano/engine/PianoAction.h"

#include "nq/dsp/generators/Lcg32.h"
#include "nq/dsp/generators/RandomUnit.h"
#include "nq/dsp/generators/Xorshift32.h"

#include <algorithm>
#include <cmath>

namespace nq::piano
{
namespace
{
using Pair = std::pair<double, double>;
constexpr Pair keybedSpectrum[] { { 60, -12 }, { 90, -8 },  { 140, -8 }, { 250, -4 },
                                  { 500, -3 }, { 900, -5 }, { 1300, -9 } };
constexpr Pair leverSpectrum[] { { 250, -3 }, { 500, 0 }, { 1200, -3 }, { 3200, -12 } };
constexpr Pair frameSpectrum[] { { 200, 0 }, { 500, -4 }, { 1200, -12 }, { 2500, -10 } };
constexpr Pair hammerSpectrum[] { { 200, -3 }, { 450, 0 }, { 1500, -5 }, { 4000, -14 } };

// N is deduced from the table, so the point count handed over stays right when a spectrum gains or
// loses a point.
template <std::size_t N>
ActionResonator::Design design (std::size_t modes, double lowHz, double highHz, double lowDecay, double highDecay,
                                std::int32_t seed, const Pair (&spectrum)[N])
{
    return { modes, lowHz, highHz, lowDecay, highDecay, spectrum, N, seed };
}

constexpr std::array<float, 3> noBands {};
constexpr float positionOfPedal[3] { 0.15f, 0.4f, 0.65f };
constexpr float positionOfPedalUp[3] { 0.7f, 0.45f, 0.2f };
} // namespace

void PianoAction::prepare (double sampleRate) noexcept
{
    resonators[(std::size_t)Part::keybed].prepare (sampleRate, design (30, 62, 1300, 0.42, 0.2, 11, keybedSpectrum));
    resonators[(std::size_t)Part::lever].prepare (sampleRate, design (32, 260, 3200, 0.09, 0.035, 23, leverSpectrum));
    resonators[(std::size_t)Part::frame].prepare (sampleRate, design (24, 210, 2600, 0.16, 0.06, 37, frameSpectrum));
    resonators[(std::size_t)Part::hammer].prepare (sampleRate, design (28, 220, 4200, 0.07, 0.025, 41, hammerSpectrum));

    // Each key hashes nine inputs, k = 0 to 8, and the step of 101 keeps the keys' inputs apart:
    // key 0 uses 1 to 9, key 1 uses 102 to 110.
    for (std::size_t i = 0; i < keyCount; ++i)
    {
        // Fixed per key: the same in every instance and every run.
        const auto h = [i] (std::uint32_t k)
        { return (float)ActionResonator::unitHash ((std::uint32_t) (101 * i + 1 + k)); };
        // A hash of 0, 0.5 or 1 gives the factor 1 - a, 1 or 1 + a; with a = 0.06 that is 0.94, 1
        // or 1.06.
        const auto spread = [&h] (std::uint32_t k, float a) { return 1.0f + a * (2.0f * h (k) - 1.0f); };
        const float p = (float)i / 87.0f;
        auto& K = variations[i];
        K.position = p;
        // Before the spread, the weight falls from 0.0115 at key 0 to 0.005 at key 87, while the
        // ratio rises from 0.42 to 0.62.
        K.weight = (0.0115f - 0.0065f * p) * spread (0, 0.06f);
        K.ratio = (0.42f + 0.2f * p) * spread (1, 0.08f);
        K.bedLead = 0.002f * spread (2, 0.25f);
        K.bedTravel = 0.0012f * spread (3, 0.25f);
        K.hammerTravel = 0.014f * spread (4, 0.2f);
        K.durationScale = spread (5, 0.2f);
        K.levelScale = spread (6, 0.45f);
        const float c = (330.0f + 90.0f * p) * spread (7, 0.12f);
        K.leverBands = { c, 2.8f * c, 5.4f * c };
        const float v = (290.0f + 300.0f * p) * spread (8, 0.1f);
        K.hammerBands = { v, 3.2f * v, 6.3f * v };
    }
    reset();
}

// Restores the start value of the random state too, so the same events after a reset draw the same
// values.
void PianoAction::reset() noexcept
{
    for (auto& r : resonators)
        r.reset();
    randomState = initialRandomState;
}

float PianoAction::chance() noexcept
{
    randomState = dsp::generators::Xorshift32::advance (randomState);
    return dsp::generators::toUnitFloat (randomState);
}

void PianoAction::contact (Part part, float level, double duration, double delay, float noise, float position,
                           const std::array<float, 3>& bands) noexcept
{
    // Each contact's seed moves the generator on once more, so later draws differ from it.
    randomState = dsp::generators::Lcg32::advance (randomState);
    const ActionResonator::Contact c { level, duration, delay, noise, position, bands, randomState };
    // The observer gets the finished contact, seed included, before the resonator does.
    if (contactObserver != nullptr)
        contactObserver (observerContext, part, c);
    resonators[(std::size_t)part].strike (c);
}

std::pair<double, double> PianoAction::strikeTimes (std::size_t key, float speed) const noexcept
{
    const auto& K = variations[std::min (key, keyCount - 1)];
    // The floor keeps the divisions below finite at a speed of zero.
    const double s2 = std::max ((double)speed, 0.2);
    // With every spread at 1, key 0 at speed 1 reaches the bed after 0.0012 * 5.5 - 0.002 = 0.0046
    // s and the hammer contact after 0.014 / 0.42 = 0.033 s. Both delays shrink in proportion to
    // the speed.
    const double bed = std::max ((double)K.bedTravel / (s2 / 5.5) - (double)K.bedLead / s2, 0.0);
    const double hammer = (double)K.hammerTravel / (s2 * (double)K.ratio);
    return { bed, hammer };
}

void PianoAction::keyDown (std::size_t i, float speed, float L) noexcept
{
    // The negated comparison turns away a NaN level as well as zero and negative ones.
    if (i >= keyCount || !(L > 0.0f))
        return;
    const auto& K = variations[i];
    // The jittered speed feeds levels, durations and delays alike, so a strike stays consistent in
    // itself: a slightly faster one is louder, shorter and earlier.
    const float s = std::max (speed, 0.2f) * around (0.05f);
    const float v = s / 5.5f;
    const auto [bedDelay, hammerDelay] = strikeTimes (i, s);
    // Softer strikes give longer contacts.
    const double Dv = std::pow (std::max (2.0 * v, 0.05), -0.3);
    // The factor is 1 at s = 3 and about 2 at s = 0.3, since 0.1 to the power -0.3 is 1.995.
    const double Ds = std::pow (std::max (s / 3.0, 0.05), -0.3);
    const double ds = K.durationScale;
    const float at = K.position;

    contact (Part::frame, L * 0.006f * 1.6f * v * K.levelScale * around (0.3f), 0.0007 * ds * Dv, 0.0, 1.0f, at,
             noBands);
    const float H1 = L * K.weight * s * (K.ratio + 1.0f);
    contact (Part::hammer, 0.25f * H1 * around (0.15f), 0.0012 * ds * Ds, 0.0, 0.6f, at, K.hammerBands);
    contact (Part::frame, 0.04f * H1, 0.002 * ds * Ds, 0.0, 0.8f, at, noBands);

    const float bedLevel = L * 0.3f * std::pow (v, 0.6f) * around (0.2f);
    const double bedDuration = 0.0032 * ds * Dv;
    // Jittered once and used for both contacts below, so key bed and lever sound at the same
    // moment; the hammer delay further down is shared in the same way.
    const double bed = bedDelay * around (0.2f);
    contact (Part::keybed, bedLevel, bedDuration, bed, 1.0f, at, noBands);
    contact (Part::lever, L * 0.05f * std::pow (v, 0.6f) * around (0.2f), bedDuration, bed, 1.3f, at, K.leverBands);

    const float H2 = L * K.weight * K.ratio * s * around (0.35f);
    const double hammerDuration = 0.004 * ds * Ds;
    const double hammer = hammerDelay * around (0.2f);
    contact (Part::hammer, H2, hammerDuration, hammer, 2.5f, at, K.hammerBands);
    contact (Part::lever, 0.5f * H2, hammerDuration, hammer, 1.5f, at, K.leverBands);
}

void PianoAction::keyUp (std::size_t i, float r, float L, bool damperLands) noexcept
{
    if (i >= keyCount || !(L > 0.0f))
        return;
    const auto& K = variations[i];
    const double ds = K.durationScale;
    const float at = K.position;
    // Runs from 0.12 to 0.67, so it never reaches zero and t stays finite: about 0.003 / 0.12 =
    // 0.025 s for the slowest release and 0.0045 s for the fastest, before jitter.
    const float c = 0.12f + 0.55f * std::clamp (r, 0.0f, 1.0f);
    const float h = c * around (0.15f);
    const double t = 0.003 / h;

    contact (Part::lever, L * 0.0003f * K.levelScale * around (0.3f), 0.05 + 2.5 * t, 0.0, 12.0f, at, K.leverBands);
    contact (Part::frame, L * 0.0003f * K.levelScale * around (0.3f), 0.07 + 3.0 * t, 0.0, 12.0f, at, noBands);
    contact (Part::frame, L * 0.006f * 0.15f * K.levelScale * around (0.4f), 0.0008 * ds, 0.3 * t, 1.0f, at, noBands);
    // This contact also advances the random state, so the draws after it depend on whether the
    // damper lands.
    if (damperLands)
        contact (Part::frame, L * 0.03f * 0.25f * around (0.25f), 0.004 * ds, 0.2 * t, 0.8f, at, noBands);

    // The key bounces on the bed, each bounce quieter and the gaps shrinking.
    const float B0 = L * 0.24f * h * around (0.2f);
    const double F = 0.018 + 0.012 * chance();
    const double J = 0.009 * ds * std::pow (std::max (h / 0.4, 0.05), -0.3);
    double g = t;
    float f = 1.0f;
    // The contacts fall at t, t + F and t + 1.75 F; with F = 0.024 the gaps are 24 and 18 ms. The
    // levels go roughly 1, 0.35, 0.12.
    for (int k = 0; k < 3; ++k)
    {
        contact (Part::keybed, 1.6f * f * B0, J, g, 0.15f, at, noBands);
        contact (Part::lever, 0.08f * f * B0, J / 2.0, g, 0.6f, at, K.leverBands);
        f *= 0.35f * around (0.3f);
        g += (1.0 - 0.25 * k) * F;
    }

    // The hammer falls back onto its rest.
    const float R = L * K.weight * 0.6f * around (0.25f);
    // The fall ends 12 to 32 ms after t, and the faint second touch follows 30 to 45 ms later.
    const double d = t + 0.012 + 0.02 * chance();
    contact (Part::hammer, 0.5f * R, 0.005 * ds, d, 1.0f, at, K.hammerBands);
    contact (Part::keybed, 6.0f * R, 0.007 * ds, d, 0.2f, at, noBands);
    contact (Part::frame, 0.3f * R, 0.005 * ds, d, 0.5f, at, noBands);
    const double late = d + 0.03 + 0.015 * chance();
    contact (Part::hammer, 0.15f * R, 0.005 * ds, late, 1.0f, at, K.hammerBands);
}

void PianoAction::pedalDown (float b) noexcept
{
    if (!(b > 0.0f))
        return;
    for (float position : positionOfPedal)
    {
        const float level = b * 0.0004f * around (0.3f);
        const double duration = 0.1 + 0.08 * chance();
        contact (Part::frame, level, duration, 0.01 * chance(), 14.0f, position, noBands);
    }
    for (int k = 0; k < 3; ++k)
    {
        // Drawing level and delay into locals fixes their order; C++ leaves the evaluation order
        // of call arguments open, and swapped draws would change the sound.
        const float level = b * 0.0003f * around (0.5f);
        const double delay = 0.05 * chance();
        contact (Part::frame, level, 0.0012, delay, 1.0f, chance(), noBands);
    }
    const float level = b * 0.05f * around (0.2f);
    contact (Part::keybed, level, 0.008, 0.03 + 0.02 * chance(), 0.1f, 0.5f, noBands);
}

void PianoAction::pedalUp (float b) noexcept
{
    if (!(b > 0.0f))
        return;
    for (float position : positionOfPedalUp)
    {
        const float level = b * 0.6f * 0.0004f * around (0.3f);
        const double duration = 0.2 + 0.12 * chance();
        // The contacts start one after another, from the highest position to the lowest: at 0.7,
        // 0.45 and 0.2 the fixed part of the delay is 9, 16.5 and 24 ms.
        contact (Part::frame, level, duration, 0.03 * (1.0 - position) + 0.01 * chance(), 14.0f, position, noBands);
    }
    for (int k = 0; k < 2; ++k)
    {
        const float level = b * 0.0003f * around (0.5f);
        const double delay = 0.08 * chance();
        contact (Part::frame, level, 0.0012, delay, 1.0f, chance(), noBands);
    }
    const float level = 0.5f * b * 0.05f * around (0.25f);
    contact (Part::keybed, level, 0.01, 0.09 + 0.04 * chance(), 0.1f, 0.5f, noBands);
}

bool PianoAction::isActive() const noexcept
{
    return std::any_of (resonators.begin(), resonators.end(), [] (const auto& r) { return r.isActive(); });
}

void PianoAction::process (std::span<float> left, std::span<float> right) noexcept
{
    // Indexed in the order of Part: key bed, lever, frame, hammer. A change to the enum's order
    // has to be made here too.
    constexpr float gains[4] { 0.15f, 0.5f, 0.5f, 0.3f };
    for (std::size_t k = 0; k < 4; ++k)
        resonators[k].process (left, right, gains[k]);
}
} // namespace nq::piano
