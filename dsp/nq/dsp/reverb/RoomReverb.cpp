#include "nq/dsp/reverb/RoomReverb.h"
#include "nq/dsp/core/Preconditions.h"

#include "nq/dsp/reverb/RoomProfiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include <xmmintrin.h>

namespace nq::dsp::reverb
{
namespace
{
constexpr std::array<double, 4> diffuserMsLeft { 4.77, 3.59, 12.73, 9.31 };
constexpr std::array<double, 4> diffuserMsRight { 5.03, 3.89, 11.87, 8.69 };
constexpr std::array<std::size_t, 4> modulatedLines { 3, 7, 11, 15 };
constexpr std::array<double, 4> oscillatorHz { 0.31, 0.43, 0.53, 0.67 };

/** The sixteen-point Walsh-Hadamard transform in four SSE registers. Each output is
    a + b or a - b of the same two inputs as the textbook butterflies (a - b written as
    a + (-1 * b), which is exact), so the result is the same to the bit. */
void hadamard (std::array<float, RoomReverb::lineCount>& o) noexcept
{
    __m128 v[4];
    for (int q = 0; q < 4; ++q)
        v[q] = _mm_loadu_ps (o.data() + 4 * q);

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
    for (int q = 0; q < 4; ++q)
        _mm_storeu_ps (o.data() + 4 * q, v[q]);
}

float leftSign (std::size_t k) { return (k & 1u) != 0 ? -1.0f : 1.0f; }
float rightSign (std::size_t k) { return (k & 2u) != 0 ? -1.0f : 1.0f; }

const RoomProfile& profileFor (int index)
{
    return roomProfiles[index >= 0 && index <= 5 ? static_cast<std::size_t> (index) : 5];
}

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

std::size_t nextPrime (std::size_t n)
{
    while (!isPrime (n))
        ++n;
    return n;
}

filters::OnePole makeSection (double sampleRate, std::int32_t mode)
{
    filters::OnePole f;
    f.sampleRate = sampleRate;
    f.mode = mode;
    return f;
}

bool sameSettings (const RoomReverb::Settings& a, const RoomReverb::Settings& b)
{
    return a.profile == b.profile && a.predelayMs == b.predelayMs && a.decaySeconds == b.decaySeconds && a.size == b.size && a.dampingHz == b.dampingHz && a.bassDecay == b.bassDecay && a.lowCutHz == b.lowCutHz && a.highCutHz == b.highCutHz && a.diffusion == b.diffusion && a.modulation == b.modulation && a.width == b.width && a.early == b.early && a.ducking == b.ducking && a.freeze == b.freeze;
}
} // namespace

void RoomReverb::Allpass::prepare (std::size_t maximumLength)
{
    buffer.assign (std::max<std::size_t> (maximumLength, 1), 0.0f);
    length = buffer.size();
    index = 0;
}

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

float RoomReverb::Allpass::processSample (float x, float gain) noexcept
{
    const float v = buffer[index];
    const float w = x + gain * v;
    buffer[index] = w;
    if (++index >= length)
        index = 0;
    return v - gain * w;
}

void RoomReverb::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    for (auto* line : { &predelayLeft, &predelayRight })
        line->prepare (static_cast<std::size_t> (0.25 * sampleRate) + 8);
    for (auto* line : { &earlyLeft, &earlyRight })
        line->prepare (static_cast<std::size_t> (0.21 * sampleRate) + 8);
    // A chunk's early reads need its samples and the longest tap still in the ring.
    const auto room = earlyLeft.capacity() - static_cast<std::size_t> (earlyLeft.getMaximumDelay()) - 3;
    earlyChunk = std::clamp<std::size_t> (room, 1, maxChunk);
    lowCutLeft = lowCutRight = makeSection (sampleRate, filters::OnePole::highPass);
    highCutLeft = highCutRight = makeSection (sampleRate, filters::OnePole::lowPass);
    for (std::size_t k = 0; k < 4; ++k)
    {
        diffusersLeft[k].prepare (static_cast<std::size_t> (1.8 * diffuserMsLeft[k] * 0.001 * sampleRate) + 8);
        diffusersRight[k].prepare (static_cast<std::size_t> (1.8 * diffuserMsRight[k] * 0.001 * sampleRate) + 8);
    }
    for (std::size_t j = 0; j < lineCount; ++j)
    {
        lines[j].prepare (static_cast<std::size_t> (0.1913 * sampleRate) + 136);
        crossovers[j] = makeSection (sampleRate, filters::OnePole::lowPass);
        crossovers[j].setCutoff (std::min (250.0, 0.49 * sampleRate));
        damping[j] = makeSection (sampleRate, filters::OnePole::lowPass);
    }
    for (std::size_t m = 0; m < oscillators.size(); ++m)
        oscillators[m].setFrequency (oscillatorHz[m], sampleRate);
    duckAttack = static_cast<float> (1.0 - std::exp (-1.0 / (0.005 * sampleRate)));
    duckRelease = static_cast<float> (1.0 - std::exp (-1.0 / (0.25 * sampleRate)));
    prepared = true;
    updateStructure();
    updateDecay();
    reset();
}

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
    for (std::size_t m = 0; m < oscillators.size(); ++m)
        oscillators[m].setPhase (0.25 * static_cast<double> (m));
}

void RoomReverb::setSettings (const Settings& s) noexcept
{
    if (sameSettings (s, settings))
        return;
    const bool profileChanged = s.profile != settings.profile;
    const bool structureChanged = profileChanged || s.size != settings.size;
    settings = s;
    settings.size = std::clamp (settings.size, 0.5f, 1.5f);
    settings.decaySeconds = std::clamp (settings.decaySeconds, 0.2f, 30.0f);
    settings.bassDecay = std::clamp (settings.bassDecay, 0.5f, 2.0f);
    if (!prepared)
        return;
    if (structureChanged)
        updateStructure();
    updateDecay();
    if (profileChanged)
        reset();
}

void RoomReverb::updateStructure() noexcept
{
    const auto& p = profileFor (settings.profile);
    const double s = settings.size;
    for (std::size_t j = 0; j < lineCount; ++j)
    {
        const double ms = std::pow (p.lineMaxMs / p.lineMinMs, static_cast<double> (j) / 15.0) * p.lineMinMs;
        const std::size_t n = j + static_cast<std::size_t> (ms * s * 0.001 * sampleRate);
        const std::size_t prime = nextPrime (n);
        lineDelays[j] = static_cast<float> (prime);
        lineWholeDelays[j] = std::min (prime, static_cast<std::size_t> (lines[j].getMaximumDelay()));
    }
    // Within a chunk every line is read before anything of the chunk is pushed, so
    // a chunk may not be longer than the shortest line.
    lateChunk = maxChunk;
    for (std::size_t j = 0; j < lineCount; ++j)
        lateChunk = std::min (lateChunk, lineWholeDelays[j]);
    lateChunk = std::max<std::size_t> (lateChunk, 1);
    for (std::size_t k = 0; k < 4; ++k)
    {
        diffusersLeft[k].setLength (static_cast<std::size_t> (sampleRate * p.diffuserScale * diffuserMsLeft[k] * 0.001));
        diffusersRight[k].setLength (
            static_cast<std::size_t> (sampleRate * p.diffuserScale * diffuserMsRight[k] * 0.001));
    }
    tapCount = std::min (p.earlyTaps, maxEarlyTaps);
    std::uint32_t state = p.seed;
    const auto draw = [&state]
    {
        state = 1664525u * state + 1013904223u;
        return static_cast<double> (state >> 8) * (1.0 / 16777216.0);
    };
    for (std::size_t k = 0; k < tapCount; ++k)
    {
        const double f = tapCount > 1 ? static_cast<double> (k) / static_cast<double> (tapCount - 1) : 0.0;
        const double u1 = draw();
        const double u2 = draw();
        const double u3 = draw();
        const double delay =
            std::pow (p.earlyMaxMs / p.earlyMinMs, f) * p.earlyMinMs * (0.9 + 0.2 * u1) * s * 0.001 * sampleRate;
        const double level = (0.8 + 0.4 * u2) * (0.9 - 0.65 * f);
        const double side = (k & 1u) != 0 ? 1.0 : -1.0;
        const double angle = ((0.3 + 0.6 * u3) * side + 1.0) * std::numbers::pi / 4.0;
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
    const double seconds = settings.predelayMs > 250.0f ? 0.25 : settings.predelayMs * 0.001;
    predelayTap = predelayLeft.fixedTap (static_cast<float> (std::max (seconds * sampleRate, 1.0)));
    diffuserGain = std::min (0.85f, 0.75f * std::clamp (settings.diffusion, 0.0f, 1.0f) * p.diffusionScale);
    modDepth = static_cast<float> (std::clamp (settings.modulation, 0.0f, 1.0f) * p.modulationScale * 0.5 * 0.8 * 0.001 * sampleRate);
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
    const std::size_t n = std::min ({ inLeft.size(), inRight.size(), outLeft.size(), outRight.size() });
    const std::size_t chunk = std::min (earlyChunk, lateChunk);
    for (std::size_t start = 0; start < n; start += chunk)
    {
        const std::size_t count = std::min (chunk, n - start);
        processChunk (inLeft.subspan (start, count), inRight.subspan (start, count), outLeft.subspan (start, count),
                      outRight.subspan (start, count));
    }
}

void RoomReverb::processChunk (std::span<const float> inLeft, std::span<const float> inRight, std::span<float> outLeft,
                               std::span<float> outRight) noexcept
{
    const std::size_t n = inLeft.size();
    const float w = std::clamp (settings.width, 0.0f, 1.0f);
    const float duck = std::clamp (settings.ducking, 0.0f, 1.0f);
    const bool freeze = settings.freeze;

    // The sixteen lines' filters as plain arrays for the chunk, so that the
    // compiler runs them side by side (the same arithmetic, line by line).
    std::array<float, lineCount> crossoverG, crossoverState, dampingG, dampingState;
    for (std::size_t j = 0; j < lineCount; ++j)
    {
        crossoverG[j] = crossovers[j].g;
        crossoverState[j] = crossovers[j].s;
        dampingG[j] = damping[j].g;
        dampingState[j] = damping[j].s;
    }

    // The plain lines are read for the whole chunk before it and written after it;
    // the chunk is never longer than a line, so this reads what sample by sample would.
    std::array<std::array<float, maxChunk>, lineCount> lineOut, lineIn;
    for (std::size_t j = 0; j < lineCount; ++j)
        if ((j & 3u) != 3u)
            lines[j].readAhead (lineWholeDelays[j], n, lineOut[j].data());

    // The late network and the ducking run sample by sample; the early reflections
    // are read afterwards, tap by tap over the whole chunk.
    std::array<float, maxChunk> lateLeft, lateRight, duckGain;
    for (std::size_t i = 0; i < n; ++i)
    {
        const float level = std::max (std::abs (inLeft[i]), std::abs (inRight[i]));
        duckEnvelope += (level - duckEnvelope) * (level > duckEnvelope ? duckAttack : duckRelease);
        duckGain[i] = 1.0f / (12.0f * duck * duckEnvelope + 1.0f);

        predelayLeft.push (inLeft[i]);
        float xl = lowCutLeft.processSample (predelayLeft.read (predelayTap));
        earlyLeft.push (xl);
        predelayRight.push (inRight[i]);
        float xr = lowCutRight.processSample (predelayRight.read (predelayTap));
        earlyRight.push (xr);

        for (std::size_t k = 0; k < 4; ++k)
        {
            xl = diffusersLeft[k].processSample (xl, diffuserGain);
            xr = diffusersRight[k].processSample (xr, diffuserGain);
        }
        const float inL = freeze ? 0.0f : 0.35f * xl;
        const float inR = freeze ? 0.0f : 0.35f * xr;

        // The line lengths are whole samples: the plain lines need no interpolation.
        std::array<float, lineCount> o;
        for (std::size_t j = 0; j < lineCount; ++j)
            if ((j & 3u) != 3u)
                o[j] = lineOut[j][i];
        for (std::size_t m = 0; m < oscillators.size(); ++m)
        {
            auto& osc = oscillators[m];
            osc.advance();
            const auto y = static_cast<float> (osc.sine());
            const std::size_t j = modulatedLines[m];
            // Nothing of this chunk is in the line yet: i samples fewer back.
            auto tap = lines[j].fixedTap (lineDelays[j] + modDepth * (1.0f + y));
            tap.whole -= i;
            o[j] = lines[j].read (tap);
        }
        if (!freeze)
            for (std::size_t j = 0; j < lineCount; ++j)
            {
                // The two low-passes of OnePole, written out over the arrays.
                const float line = o[j];
                const float v = (line - crossoverState[j]) * crossoverG[j];
                const float lo = crossoverState[j] + v;
                crossoverState[j] = lo + v;
                const float y = (line - lo) * highGains[j] + lo * lowGains[j];
                const float dv = (y - dampingState[j]) * dampingG[j];
                const float damped = dampingState[j] + dv;
                dampingState[j] = damped + dv;
                o[j] = damped;
            }

        float sumLeft = 0.0f, sumRight = 0.0f;
        for (std::size_t j = 0; j < lineCount; ++j)
        {
            sumLeft += leftSign (j) * o[j];
            sumRight += rightSign (j) * o[j];
        }
        lateLeft[i] = sumLeft;
        lateRight[i] = sumRight;

        hadamard (o);
        for (std::size_t j = 0; j < lineCount; ++j)
        {
            const float input = (j & 1u) == 0 ? inL : inR;
            lineIn[j][i] = o[j] * 0.25f + ((j & 2u) != 0 ? -input : input);
        }
    }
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
            earlySumLeft[i] += tap.cosGain * tapValues[i];
            earlySumRight[i] += tap.sinGain * tapValues[i];
        }
    }

    for (std::size_t i = 0; i < n; ++i)
    {
        float left = earlySumLeft[i] * earlyGain + lateLeft[i] * 0.25f * lateGain;
        float right = lateRight[i] * 0.25f * lateGain + earlySumRight[i] * earlyGain;
        left = highCutLeft.processSample (left);
        right = highCutRight.processSample (right);
        const float mid = (left + right) * 0.5f;
        const float side = (left - right) * 0.5f * w;
        outLeft[i] = (mid + side) * duckGain[i];
        outRight[i] = (mid - side) * duckGain[i];
    }

    for (std::size_t j = 0; j < lineCount; ++j)
    {
        crossovers[j].s = crossoverState[j];
        damping[j].s = dampingState[j];
    }
}
} // namespace nq::dsp::reverb
