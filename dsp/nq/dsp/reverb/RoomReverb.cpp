/*
 * Runs a stereo reverb in chunks of up to 64 samples, with each stage passing over the whole chunk
 * before the next one starts. The input is delayed and low-cut, then feeds the early-reflection
 * lines and, through four all-passes per channel, a feedback loop of sixteen delay lines mixed by
 * a Hadamard transform. updateStructure turns profile and size into line lengths, taps and a chunk
 * limit; updateDecay derives the loop gains from those lengths, so it has to run second. prepare
 * allocates the buffers and must come before process, while settings given earlier are kept until
 * prepare applies them.
 */
#include "nq/dsp/reverb/RoomReverb.h"
#include "nq/dsp/reverb/AllpassRuns.h"
#include "nq/dsp/core/Avx2Clones.h"
#include "nq/dsp/core/LaneTranspose.h"
#include "nq/dsp/core/Preconditions.h"
#include "nq/dsp/generators/Lcg32.h"
#include "nq/dsp/generators/RandomUnit.h"

#include "nq/dsp/reverb/RoomProfiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

#include <xmmintrin.h>

namespace nq::dsp::reverb
{
namespace
{
// Milliseconds before the profile's diffuserScale is applied. The two channels use different
// lengths, so equal left and right inputs leave the diffusers as different signals.
constexpr std::array<double, 4> diffuserMsLeft { 4.77, 3.59, 12.73, 9.31 };
constexpr std::array<double, 4> diffuserMsRight { 5.03, 3.89, 11.87, 8.69 };
// The last line of each group of four. processChunk skips these with the test (j & 3) != 3, so the
// table and that test have to change together.
constexpr std::array<std::size_t, 4> modulatedLines { 3, 7, 11, 15 };
constexpr std::array<double, 4> oscillatorHz { 0.31, 0.43, 0.53, 0.67 };

/** The sixteen-point Walsh-Hadamard transform of four SSE registers (lines 4q .. 4q + 3 in v[q]).
    Each output is a + b or a - b of the same two inputs as the textbook butterflies (a - b
    written as a + (-1 * b), which is exact), so the result is the same to the bit. Its rows
    1 and 2 are the signed sums the late output takes: lanes 1 and 2 of v[0]. */
void hadamard (__m128 (&v)[4]) noexcept
{
    // Lanes 1, 2, 3, 4 become 3, -1, 7, -1 after stride 1 and 10, -2, -4, 0 after stride 2.
    const __m128 alternate = _mm_setr_ps (1.0f, -1.0f, 1.0f, -1.0f);
    const __m128 pairwise = _mm_setr_ps (1.0f, 1.0f, -1.0f, -1.0f);
    for (auto& x : v)
    {
        // stride 1: (0,1) and (2,3)
        const __m128 a1 = _mm_shuffle_ps (x, x, _MM_SHUFFLE (2, 2, 0, 0));
        const __m128 b1 = _mm_shuffle_ps (x, x, _MM_SHUFFLE (3, 3, 1, 1));
        x = _mm_add_ps (a1, _mm_mul_ps (b1, alternate));
        // stride 2: (0,2) and (1,3)
        const __m128 a2 = _mm_shuffle_ps (x, x, _MM_SHUFFLE (1, 0, 1, 0));
        const __m128 b2 = _mm_shuffle_ps (x, x, _MM_SHUFFLE (3, 2, 3, 2));
        x = _mm_add_ps (a2, _mm_mul_ps (b2, pairwise));
    }
    // strides 4 and 8: whole registers
    for (int q = 0; q < 4; q += 2)
    {
        // Registers 0 and 1, then 2 and 3, are combined here, which pairs lines four apart; the
        // next loop pairs lines eight apart.
        const __m128 a = v[q], b = v[q + 1];
        v[q] = _mm_add_ps (a, b);
        v[q + 1] = _mm_sub_ps (a, b);
    }
    for (int q = 0; q < 2; ++q)
    {
        const __m128 a = v[q], b = v[q + 2];
        v[q] = _mm_add_ps (a, b);
        v[q + 2] = _mm_sub_ps (a, b);
    }
}

// settings.profile is stored without a range check, so each lookup has to go through here to keep
// the array index in bounds.
const RoomProfile& profileFor (int index)
{
    return roomProfiles[index >= 0 && index <= 5 ? static_cast<std::size_t> (index) : 5];
}

// Trial division by odd numbers up to the square root, once multiples of 2 and 3 are out of the
// way. For 49 the loop tries 5, then 7, where 7 * 7 <= 49 still holds, and finds the divisor.
bool isPrime (std::size_t n)
{
    if (n == 2 || n == 3)
        return true;
    if (n < 2 || n % 2 == 0)
        return false;
    if (n == 5 || n == 7)
        return true;
    if (n % 3 == 0)
        return false;
    for (std::size_t d = 5; d * d <= n; d += 2)
        if (n % d == 0)
            return false;
    return true;
}

// Returns n itself when it is prime, otherwise the next one above: 576 gives 577.
std::size_t nextPrime (std::size_t n)
{
    while (!isPrime (n))
        ++n;
    return n;
}

// The section comes back without a cutoff. The crossovers get theirs in prepare, the other filters
// in updateDecay.
filters::OnePole makeSection (double sampleRate, std::int32_t mode)
{
    filters::OnePole f;
    f.sampleRate = sampleRate;
    f.mode = mode;
    return f;
}

// Exact comparison is enough because setSettings has already replaced NaN, which would not equal
// itself. A field added to Settings must be added here too, or a change to it alone would be
// ignored.
bool sameSettings (const RoomReverb::Settings& a, const RoomReverb::Settings& b)
{
    return a.profile == b.profile && a.predelayMs == b.predelayMs && a.decaySeconds == b.decaySeconds &&
           a.size == b.size && a.dampingHz == b.dampingHz && a.bassDecay == b.bassDecay && a.lowCutHz == b.lowCutHz &&
           a.highCutHz == b.highCutHz && a.diffusion == b.diffusion && a.modulation == b.modulation &&
           a.width == b.width && a.early == b.early && a.ducking == b.ducking && a.freeze == b.freeze;
}
} // namespace

// At least one sample is allocated, which keeps the clamp range in setLength valid and its modulo
// away from zero.
void RoomReverb::Allpass::prepare (std::size_t maximumLength)
{
    buffer.assign (std::max<std::size_t> (maximumLength, 1), 0.0f);
    length = buffer.size();
    index = 0;
}

// Works within the existing buffer, so it does not allocate. The stored samples stay, and the
// index is wrapped into the new length: going from 400 to 300 with the index at 350 continues at
// 50.
void RoomReverb::Allpass::setLength (std::size_t newLength) noexcept
{
    length = std::clamp<std::size_t> (newLength, 1, buffer.size());
    index %= length;
}

void RoomReverb::Allpass::reset() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    index = 0;
}

// v is what was stored length samples ago; the same gain feeds it back with a plus and the new
// value forward with a minus, which gives a flat magnitude response. With gain 0.5 and an empty
// buffer, an impulse of 1 gives -0.5 at once and 0.75 one length later. The gain must stay below 1
// in magnitude for the echoes to die out.
float RoomReverb::Allpass::processSample (float x, float gain) noexcept
{
    const float v = buffer[index];
    const float w = x + gain * v;
    buffer[index] = w;
    if (++index >= length)
        index = 0;
    return v - gain * w;
}

void RoomReverb::Allpass::processBlock (float* x, std::size_t n, float gain) noexcept
{
    runAllpass (buffer.data(), length, index, x, n, gain);
}

void RoomReverb::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    for (auto* line : { &predelayLeft, &predelayRight })
        line->prepare (static_cast<std::size_t> (0.25 * sampleRate) + 8 + maxChunk); // a chunk is read back once pushed
    for (auto* line : { &earlyLeft, &earlyRight })
        line->prepare (static_cast<std::size_t> (0.21 * sampleRate) + 8);
    // A chunk's early reads need its samples and the longest tap still in the ring.
    const auto room = earlyLeft.capacity() - static_cast<std::size_t> (earlyLeft.getMaximumDelay()) - 3;
    // process steps by the smaller of this and lateChunk, so neither the early rings nor the late
    // lines are overrun.
    earlyChunk = std::clamp<std::size_t> (room, 1, maxChunk);
    lowCutLeft = lowCutRight = makeSection (sampleRate, filters::OnePole::highPass);
    highCutLeft = highCutRight = makeSection (sampleRate, filters::OnePole::lowPass);
    for (std::size_t k = 0; k < 4; ++k)
    {
        // 1.8 is the largest diffuserScale in the profile table, so changing profile fits in this
        // buffer. A profile with a larger scale would have its lengths clamped by setLength unless
        // this factor grows with it.
        diffusersLeft[k].prepare (static_cast<std::size_t> (1.8 * diffuserMsLeft[k] * 0.001 * sampleRate) + 8);
        diffusersRight[k].prepare (static_cast<std::size_t> (1.8 * diffuserMsRight[k] * 0.001 * sampleRate) + 8);
    }
    for (std::size_t j = 0; j < lineCount; ++j)
    {
        // The longest line in the table is 127 ms, or 190.5 ms at size 1.5. The rest is margin for
        // the index offset, the step up to a prime and the modulation.
        lines[j].prepare (static_cast<std::size_t> (0.1913 * sampleRate) + 136);
        crossovers[j] = makeSection (sampleRate, filters::OnePole::lowPass);
        // The crossover does not depend on the settings, so it is set once here. The second bound
        // keeps it below half the sample rate at very low rates.
        crossovers[j].setCutoff (std::min (250.0, 0.49 * sampleRate));
        damping[j] = makeSection (sampleRate, filters::OnePole::lowPass);
    }
    for (std::size_t m = 0; m < oscillators.size(); ++m)
        oscillators[m].setFrequency (oscillatorHz[m], sampleRate);
    // One-pole coefficients with time constants of 5 ms for attack and 250 ms for release. At 48
    // kHz the attack closes about 0.4 % of the gap per sample.
    duckAttack = static_cast<float> (1.0 - std::exp (-1.0 / (0.005 * sampleRate)));
    duckRelease = static_cast<float> (1.0 - std::exp (-1.0 / (0.25 * sampleRate)));
    prepared = true;
    // Applies whatever settings were stored before. The lengths come first because updateDecay
    // computes its gains from lineDelays.
    updateStructure();
    updateDecay();
    reset();
}

// Clears what holds signal or modulation state; settings, lengths, taps and gains stay as they
// are.
void RoomReverb::reset() noexcept
{
    for (auto* line : { &predelayLeft, &predelayRight, &earlyLeft, &earlyRight })
        line->reset();
    for (auto* f : { &lowCutLeft, &lowCutRight, &highCutLeft, &highCutRight })
        f->reset();
    for (std::size_t k = 0; k < 4; ++k)
    {
        diffusersLeft[k].reset();
        diffusersRight[k].reset();
    }
    for (std::size_t j = 0; j < lineCount; ++j)
    {
        lines[j].reset();
        crossovers[j].reset();
        damping[j].reset();
    }
    duckEnvelope = 0.0f;
    // Starting phases are staggered by 0.25, so the four modulated lines do not begin their sway
    // together.
    for (std::size_t m = 0; m < oscillators.size(); ++m)
        oscillators[m].setPhase (0.25 * static_cast<double> (m));
}

void RoomReverb::setSettings (const Settings& wanted) noexcept
{
    // A value that is not a number takes its default: a NaN size would ask for lines of
    // 2^63 samples, whose search for a prime length never ends.
    const Settings defaults;
    const auto finiteOr = [] (float value, float fallback) { return std::isfinite (value) ? value : fallback; };
    Settings s = wanted;
    for (auto [value, fallback] : { std::pair { &s.predelayMs, defaults.predelayMs },
                                    { &s.decaySeconds, defaults.decaySeconds },
                                    { &s.size, defaults.size },
                                    { &s.dampingHz, defaults.dampingHz },
                                    { &s.bassDecay, defaults.bassDecay },
                                    { &s.lowCutHz, defaults.lowCutHz },
                                    { &s.highCutHz, defaults.highCutHz },
                                    { &s.diffusion, defaults.diffusion },
                                    { &s.modulation, defaults.modulation },
                                    { &s.width, defaults.width },
                                    { &s.early, defaults.early },
                                    { &s.ducking, defaults.ducking } })
        *value = finiteOr (*value, fallback);
    // These three are limited before they are stored: size decides how much of the fixed buffers
    // is needed, and the two decay values end up in a divisor. Pre-delay, diffusion, modulation,
    // width and ducking are stored as given and limited where they are used, so getSettings can
    // return them out of range.
    s.size = std::clamp (s.size, 0.5f, 1.5f);
    s.decaySeconds = std::clamp (s.decaySeconds, 0.2f, 30.0f);
    s.bassDecay = std::clamp (s.bassDecay, 0.5f, 2.0f);
    // Compared after clamping, so asking twice for a decay of 40 s, stored as 30, counts as no
    // change the second time.
    if (sameSettings (s, settings))
        return;
    // Both flags have to be worked out before settings is overwritten.
    const bool profileChanged = s.profile != settings.profile;
    const bool structureChanged = profileChanged || s.size != settings.size;
    settings = s;
    if (!prepared)
        return;
    if (structureChanged)
        updateStructure();
    updateDecay();
    // A change of size alone keeps the contents of the lines and moves the read points, so the
    // tail goes on.
    if (profileChanged)
        reset();
}

void RoomReverb::updateStructure() noexcept
{
    const auto& p = profileFor (settings.profile);
    const double s = settings.size;
    for (std::size_t j = 0; j < lineCount; ++j)
    {
        // Geometric spacing from the shortest to the longest line, so neighbours differ by a
        // constant ratio. From 27 to 89 ms that is a factor of about 1.083 per line.
        const double ms = std::pow (p.lineMaxMs / p.lineMinMs, static_cast<double> (j) / 15.0) * p.lineMinMs;
        // Adding j keeps these candidates strictly increasing even where short times truncate to
        // the same number of samples.
        const std::size_t n = j + static_cast<std::size_t> (ms * s * 0.001 * sampleRate);
        const std::size_t prime = nextPrime (n);
        lineDelays[j] = static_cast<float> (prime);
        // The whole-number copy is limited to what the line can hold and serves the uninterpolated
        // reads. The float copy is the base of the modulated reads and of the decay gains.
        lineWholeDelays[j] = std::min (prime, static_cast<std::size_t> (lines[j].getMaximumDelay()));
    }
    // Within a chunk every line is read before anything of the chunk is pushed, so
    // a chunk may not be longer than the shortest line.
    lateChunk = maxChunk;
    // The limit matters at low sample rates: at 8 kHz the Plate profile at size 0.5 has a shortest
    // line of 29 samples, which cuts the chunk from 64 to 29.
    for (std::size_t j = 0; j < lineCount; ++j)
        lateChunk = std::min (lateChunk, lineWholeDelays[j]);
    lateChunk = std::max<std::size_t> (lateChunk, 1);
    for (std::size_t k = 0; k < 4; ++k)
    {
        // The diffusers follow the profile but not the size setting.
        diffusersLeft[k].setLength (
            static_cast<std::size_t> (sampleRate * p.diffuserScale * diffuserMsLeft[k] * 0.001));
        diffusersRight[k].setLength (
            static_cast<std::size_t> (sampleRate * p.diffuserScale * diffuserMsRight[k] * 0.001));
    }
    tapCount = std::min (p.earlyTaps, maxEarlyTaps);
    // Seeding from the profile on each call gives the same draws every time, so a change of size
    // stretches the tap pattern instead of reshuffling it. The three draws per tap sit in separate
    // statements to fix their order.
    generators::Lcg32 bits (p.seed);
    const auto draw = [&bits] { return generators::toUnit24 (bits.next()); };
    for (std::size_t k = 0; k < tapCount; ++k)
    {
        // Position of the tap from 0 for the first to 1 for the last; the test avoids 0 / 0 with a
        // single tap.
        const double f = tapCount > 1 ? static_cast<double> (k) / static_cast<double> (tapCount - 1) : 0.0;
        const double u1 = draw();
        const double u2 = draw();
        const double u3 = draw();
        // Geometric spacing again, with a random factor that is 1 for a draw of 0.5. A profile
        // with earlyMinMs of 0 must have no taps, as Plate does, because the ratio would divide by
        // zero.
        const double delay =
            std::pow (p.earlyMaxMs / p.earlyMinMs, f) * p.earlyMinMs * (0.9 + 0.2 * u1) * s * 0.001 * sampleRate;
        // With a draw of 0.5 the level falls in a straight line from 0.9 at the first tap to 0.25
        // at the last.
        const double level = (0.8 + 0.4 * u2) * (0.9 - 0.65 * f);
        const double side = (k & 1u) != 0 ? 1.0 : -1.0;
        // Constant-power pan: even taps lean left and odd ones right. A draw of 0.5 gives 18
        // degrees for an even tap, so gains of about 0.95 left and 0.31 right, and 72 degrees for
        // an odd tap, which swaps them.
        const double angle = ((0.3 + 0.6 * u3) * side + 1.0) * std::numbers::pi / 4.0;
        // The polarity flips every two taps, so each sign occurs on both sides.
        const double sign = (k & 2u) != 0 ? -1.0 : 1.0;
        const auto& line = (k & 1u) != 0 ? earlyRight : earlyLeft;
        taps[k] = Tap { line.fixedTap (static_cast<float> (std::max (delay, 1.0))),
                        static_cast<float> (sign * level * std::cos (angle)),
                        static_cast<float> (sign * level * std::sin (angle)), (k & 1u) != 0 };
    }
}

void RoomReverb::updateDecay() noexcept
{
    const auto& p = profileFor (settings.profile);
    // The cap of 250 ms matches the ring allocated in prepare. Zero or negative values end up as a
    // delay of one sample.
    const double seconds = settings.predelayMs > 250.0f ? 0.25 : settings.predelayMs * 0.001;
    predelayTap = predelayLeft.fixedTap (static_cast<float> (std::max (seconds * sampleRate, 1.0)));
    // The cap keeps the all-pass feedback clearly below 1. It takes effect for Plate at full
    // diffusion, where 0.75 * 1.15 = 0.8625 becomes 0.85.
    diffuserGain = std::min (0.85f, 0.75f * std::clamp (settings.diffusion, 0.0f, 1.0f) * p.diffusionScale);
    // Half the total swing in samples, since the read position adds depth * (1 + sine). Hall at
    // modulation 0.3 and 48 kHz gives 5.76, a sway of 0 to about 11.5 samples.
    modDepth = static_cast<float> (std::clamp (settings.modulation, 0.0f, 1.0f) * p.modulationScale * 0.5 * 0.8 *
                                   0.001 * sampleRate);
    // Below 0.5 the early part is scaled and the late part stays full; above it the roles swap.
    // 0.25 gives half the early level with full late, 0.75 full early level with half late.
    const float b = settings.early;
    if (b < 0.0f)
    {
        earlyGain = 0.0f;
        lateGain = 1.0f;
    }
    else if (b > 1.0f)
    {
        earlyGain = p.earlyLevel;
        lateGain = 0.0f;
    }
    else if (2.0f * b < 1.0f)
    {
        earlyGain = 2.0f * b * p.earlyLevel;
        lateGain = 1.0f;
    }
    else
    {
        earlyGain = p.earlyLevel;
        lateGain = std::min (1.0f, 2.0f * (1.0f - b));
    }
    lowCutLeft.setCutoff (settings.lowCutHz);
    lowCutRight.setCutoff (settings.lowCutHz);
    highCutLeft.setCutoff (settings.highCutHz);
    highCutRight.setCutoff (settings.highCutHz);
    for (std::size_t j = 0; j < lineCount; ++j)
    {
        const double d = lineDelays[j];
        // The exponent makes the loop lose 60 dB in decaySeconds whatever the line length: a
        // longer line is passed less often and loses more each time. A line of 1297 samples at 48
        // kHz and 2 s gets about 0.911.
        highGains[j] = static_cast<float> (std::pow (10.0, -3.0 * d / (sampleRate * settings.decaySeconds)));
        lowGains[j] =
            static_cast<float> (std::pow (10.0, -3.0 * d / (sampleRate * settings.decaySeconds * settings.bassDecay)));
        damping[j].setCutoff (settings.dampingHz);
    }
}

void RoomReverb::process (std::span<const float> inLeft, std::span<const float> inRight, std::span<float> outLeft,
                          std::span<float> outRight) noexcept
{
    NQ_DSP_EXPECTS (prepared);
    // The shortest span decides; samples beyond it in longer outputs are left untouched.
    const std::size_t n = std::min ({ inLeft.size(), inRight.size(), outLeft.size(), outRight.size() });
    const std::size_t chunk = std::min (earlyChunk, lateChunk);
    for (std::size_t start = 0; start < n; start += chunk)
    {
        const std::size_t count = std::min (chunk, n - start);
        processChunk (inLeft.subspan (start, count), inRight.subspan (start, count), outLeft.subspan (start, count),
                      outRight.subspan (start, count));
    }
}

namespace
{
using LineBlocks = std::array<std::array<float, 64>, RoomReverb::lineCount>; // [line][sample]
using SampleBlocks = std::array<std::array<float, RoomReverb::lineCount>, 64>; // [sample][line]
} // namespace

// Takes at most min (earlyChunk, lateChunk) samples, which process ensures. The local arrays hold
// maxChunk samples and the loop reads rely on the late limit.
NQ_AVX2_CLONES void RoomReverb::processChunk (std::span<const float> inLeft, std::span<const float> inRight,
                                              std::span<float> outLeft, std::span<float> outRight) noexcept
{
    const std::size_t n = inLeft.size();
    const float w = std::clamp (settings.width, 0.0f, 1.0f);
    const float duck = std::clamp (settings.ducking, 0.0f, 1.0f);
    const bool freeze = settings.freeze;

    // Every stage runs over the whole chunk in turn; each does the arithmetic sample by
    // sample would, so only the order of the work changes.
    std::array<float, maxChunk> duckGain;
    for (std::size_t i = 0; i < n; ++i)
    {
        const float level = std::max (std::abs (inLeft[i]), std::abs (inRight[i]));
        // The envelope follows the louder channel of the undelayed input, rising fast and falling
        // slowly. It keeps running with ducking at 0, when the gain below is exactly 1; at full
        // ducking an envelope of 0.5 gives 1 / 7.
        duckEnvelope += (level - duckEnvelope) * (level > duckEnvelope ? duckAttack : duckRelease);
        duckGain[i] = 1.0f / (12.0f * duck * duckEnvelope + 1.0f);
    }

    // Pre-delay and low cut feed the early lines and then the diffusers.
    std::array<float, maxChunk> xl, xr;
    predelayLeft.pushBlock (inLeft.data(), n);
    predelayLeft.readRecent (predelayTap, n, xl.data());
    predelayRight.pushBlock (inRight.data(), n);
    predelayRight.readRecent (predelayTap, n, xr.data());
    for (std::size_t i = 0; i < n; ++i)
    {
        xl[i] = lowCutLeft.processSample (xl[i]);
        xr[i] = lowCutRight.processSample (xr[i]);
    }
    // Has to come before the diffusers, which overwrite xl and xr in place; otherwise the early
    // taps would play the smeared signal.
    earlyLeft.pushBlock (xl.data(), n);
    earlyRight.pushBlock (xr.data(), n);
    for (std::size_t k = 0; k < 4; ++k)
    {
        diffusersLeft[k].processBlock (xl.data(), n, diffuserGain);
        diffusersRight[k].processBlock (xr.data(), n, diffuserGain);
    }

    // The plain lines are read for the whole chunk before it and written after it;
    // the chunk is never longer than a line, so this reads what sample by sample would.
    // The line lengths are whole samples: the plain lines need no interpolation.
    static_assert (maxChunk == 64);
    alignas (16) LineBlocks lineOut, lineIn;
    for (std::size_t j = 0; j < lineCount; ++j)
        if ((j & 3u) != 3u)
            lines[j].readAhead (lineWholeDelays[j], n, lineOut[j].data());
    // The four modulated lines side by side: their oscillators turn in one loop, and their
    // taps are worked out four at a time with the arithmetic of fixedTap and read.
    static_assert (modulatedLines.size() == 4);
    alignas (16) std::array<std::array<float, 4>, maxChunk> sway;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t m = 0; m < 4; ++m)
        {
            // The oscillators advance whatever the depth or freeze, so their phase depends on the
            // samples processed since the last reset.
            oscillators[m].advance();
            sway[i][m] = static_cast<float> (oscillators[m].sine());
        }
    {
        const auto& l0 = lines[modulatedLines[0]];
        const auto& l1 = lines[modulatedLines[1]];
        const auto& l2 = lines[modulatedLines[2]];
        const auto& l3 = lines[modulatedLines[3]];
        const __m128 base = _mm_setr_ps (lineDelays[modulatedLines[0]], lineDelays[modulatedLines[1]],
                                         lineDelays[modulatedLines[2]], lineDelays[modulatedLines[3]]);
        const __m128 longest =
            _mm_setr_ps (l0.getMaximumDelay(), l1.getMaximumDelay(), l2.getMaximumDelay(), l3.getMaximumDelay());
        const __m128 depth = _mm_set1_ps (modDepth);
        const __m128 one = _mm_set1_ps (1.0f), two = _mm_set1_ps (2.0f), half = _mm_set1_ps (0.5f);
        const __m128 sixth = _mm_set1_ps (0.16666667f);
        // Only the sign bit is set, so the XOR below negates f.
        const __m128 sign = _mm_set1_ps (-0.0f);
        for (std::size_t i = 0; i < n; ++i)
        {
            // One plus the sine is not negative, so the sway lengthens the line and does not
            // undercut the length lateChunk was based on.
            __m128 d = _mm_add_ps (base, _mm_mul_ps (depth, _mm_add_ps (one, _mm_load_ps (sway[i].data()))));
            d = _mm_max_ps (d, one); // below 1 or NaN: 1
            d = _mm_min_ps (longest, d);
            const __m128i whole = _mm_cvttps_epi32 (d);
            const __m128 f = _mm_sub_ps (d, _mm_cvtepi32_ps (whole));
            const __m128 fm1 = _mm_sub_ps (f, one), fm2 = _mm_sub_ps (f, two), fp1 = _mm_add_ps (f, one);
            // Cubic Lagrange weights for the points at -1, 0, 1 and 2 around the whole delay. At f
            // = 0 just w1 is 1 and the others vanish. At f = 0.5 the effective weights are
            // -0.0625, 0.5625, 0.5625 and -0.0625; w2 comes out negated, which is why its product
            // is subtracted.
            const __m128 w0 = _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (_mm_xor_ps (f, sign), fm1), fm2), sixth);
            const __m128 w1 = _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (fp1, fm1), fm2), half);
            const __m128 w2 = _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (f, fp1), fm2), half);
            const __m128 w3 = _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (f, fp1), fm1), sixth);
            alignas (16) std::int32_t k[4];
            _mm_store_si128 (reinterpret_cast<__m128i*> (k), whole);
            // Nothing of this chunk is in the lines yet: i samples fewer back.
            const std::size_t k0 = static_cast<std::size_t> (k[0]) - i, k1 = static_cast<std::size_t> (k[1]) - i;
            const std::size_t k2 = static_cast<std::size_t> (k[2]) - i, k3 = static_cast<std::size_t> (k[3]) - i;
            // i stays below the chunk length, which is no more than the shortest line, so k0 to k3
            // are at least 1 and the unsigned k - 1 cannot wrap.
            const __m128 a = _mm_setr_ps (l0.at (k0 - 1), l1.at (k1 - 1), l2.at (k2 - 1), l3.at (k3 - 1));
            const __m128 b = _mm_setr_ps (l0.at (k0), l1.at (k1), l2.at (k2), l3.at (k3));
            const __m128 c = _mm_setr_ps (l0.at (k0 + 1), l1.at (k1 + 1), l2.at (k2 + 1), l3.at (k3 + 1));
            const __m128 e = _mm_setr_ps (l0.at (k0 + 2), l1.at (k1 + 2), l2.at (k2 + 2), l3.at (k3 + 2));
            const __m128 value =
                _mm_add_ps (_mm_sub_ps (_mm_add_ps (_mm_mul_ps (w0, a), _mm_mul_ps (w1, b)), _mm_mul_ps (w2, c)),
                            _mm_mul_ps (w3, e));
            alignas (16) float out[4];
            _mm_store_ps (out, value);
            for (std::size_t m = 0; m < 4; ++m)
                lineOut[modulatedLines[m]][i] = out[m];
        }
    }

    // The late network sample by sample, the sixteen lines four to a register.
    alignas (16) SampleBlocks lateIn, lateOut;
    core::linesToSamples (lineOut, lateIn, n);
    __m128 crossoverG[4], crossoverState[4], dampingG[4], dampingState[4], highGain[4], lowGain[4];
    for (std::size_t q = 0; q < 4; ++q)
    {
        const std::size_t j = 4 * q;
        crossoverG[q] = _mm_setr_ps (crossovers[j].g, crossovers[j + 1].g, crossovers[j + 2].g, crossovers[j + 3].g);
        crossoverState[q] =
            _mm_setr_ps (crossovers[j].s, crossovers[j + 1].s, crossovers[j + 2].s, crossovers[j + 3].s);
        dampingG[q] = _mm_setr_ps (damping[j].g, damping[j + 1].g, damping[j + 2].g, damping[j + 3].g);
        dampingState[q] = _mm_setr_ps (damping[j].s, damping[j + 1].s, damping[j + 2].s, damping[j + 3].s);
        highGain[q] = _mm_loadu_ps (highGains.data() + j);
        lowGain[q] = _mm_loadu_ps (lowGains.data() + j);
    }
    // The transform multiplies energy by 16, so amplitudes need 1 / 4 to make the mix lossless.
    // The decay then comes from the gains and damping alone, apart from interpolation in the
    // modulated lines.
    const __m128 quarter = _mm_set1_ps (0.25f);
    std::array<float, maxChunk> lateLeft, lateRight;
    for (std::size_t i = 0; i < n; ++i)
    {
        __m128 o[4];
        for (std::size_t q = 0; q < 4; ++q)
        {
            o[q] = _mm_load_ps (lateIn[i].data() + 4 * q);
            // Freeze skips decay and damping and, further down, mutes the input, so the loop keeps
            // circulating what it holds. The filter states pause until freeze ends.
            if (!freeze)
            {
                // The two low-passes of OnePole, four lines at a time.
                const __m128 v = _mm_mul_ps (_mm_sub_ps (o[q], crossoverState[q]), crossoverG[q]);
                const __m128 lo = _mm_add_ps (crossoverState[q], v);
                crossoverState[q] = _mm_add_ps (lo, v);
                const __m128 y =
                    _mm_add_ps (_mm_mul_ps (_mm_sub_ps (o[q], lo), highGain[q]), _mm_mul_ps (lo, lowGain[q]));
                const __m128 dv = _mm_mul_ps (_mm_sub_ps (y, dampingState[q]), dampingG[q]);
                const __m128 damped = _mm_add_ps (dampingState[q], dv);
                dampingState[q] = _mm_add_ps (damped, dv);
                o[q] = damped;
            }
        }
        hadamard (o);
        // Taken after mixing but before the new input is added, so the late output holds nothing
        // of the current sample. It is still unscaled; the final mix applies the 0.25.
        lateLeft[i] = _mm_cvtss_f32 (_mm_shuffle_ps (o[0], o[0], _MM_SHUFFLE (1, 1, 1, 1)));
        lateRight[i] = _mm_cvtss_f32 (_mm_shuffle_ps (o[0], o[0], _MM_SHUFFLE (2, 2, 2, 2)));

        // even lines take the left input, odd ones the right; lines 2 and 3 of each four negated
        const float inL = freeze ? 0.0f : 0.35f * xl[i];
        const float inR = freeze ? 0.0f : 0.35f * xr[i];
        const __m128 input = _mm_setr_ps (inL, inR, -inL, -inR);
        for (std::size_t q = 0; q < 4; ++q)
            _mm_store_ps (lateOut[i].data() + 4 * q, _mm_add_ps (_mm_mul_ps (o[q], quarter), input));
    }
    // The lines receive the whole chunk at once, after the reads above are done.
    core::samplesToLines (lateOut, lineIn, n);
    for (std::size_t j = 0; j < lineCount; ++j)
        lines[j].pushBlock (lineIn[j].data(), n);

    // Each tap adds into every sample's sum in tap order, as a tap-by-tap read would.
    std::array<float, maxChunk> earlySumLeft, earlySumRight, tapValues;
    std::fill_n (earlySumLeft.begin(), n, 0.0f);
    std::fill_n (earlySumRight.begin(), n, 0.0f);
    for (std::size_t k = 0; k < tapCount; ++k)
    {
        const auto& tap = taps[k];
        (tap.rightLine ? earlyRight : earlyLeft).readRecent (tap.read, n, tapValues.data());
        for (std::size_t i = 0; i < n; ++i)
        {
            // Every tap reaches both channels, with the cosine as its left share and the sine as
            // its right.
            earlySumLeft[i] += tap.cosGain * tapValues[i];
            earlySumRight[i] += tap.sinGain * tapValues[i];
        }
    }

    for (std::size_t i = 0; i < n; ++i)
    {
        // Freeze does not touch the early part: its lines are still fed, so new input stays
        // audible as reflections.
        float left = earlySumLeft[i] * earlyGain + lateLeft[i] * 0.25f * lateGain;
        float right = lateRight[i] * 0.25f * lateGain + earlySumRight[i] * earlyGain;
        left = highCutLeft.processSample (left);
        right = highCutRight.processSample (right);
        const float mid = (left + right) * 0.5f;
        // Scaling the side leaves the mono sum unchanged. Left 1.0 and right 0.2 at width 0.5
        // become 0.8 and 0.4.
        const float side = (left - right) * 0.5f * w;
        // The inputs of this chunk have been read by now, so an output may share its memory with
        // the matching input.
        outLeft[i] = (mid + side) * duckGain[i];
        outRight[i] = (mid - side) * duckGain[i];
    }

    for (std::size_t q = 0; q < 4; ++q)
    {
        alignas (16) float cs[4], ds[4];
        _mm_store_ps (cs, crossoverState[q]);
        _mm_store_ps (ds, dampingState[q]);
        for (std::size_t r = 0; r < 4; ++r)
        {
            // Hands the states back to the scalar filters, where the next chunk picks them up and
            // reset clears them.
            crossovers[4 * q + r].s = cs[r];
            damping[4 * q + r].s = ds[r];
        }
    }
}
} // namespace nq::dsp::reverb
