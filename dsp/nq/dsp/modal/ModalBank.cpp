#include "nq/dsp/modal/ModalBank.h"

#include "nq/dsp/core/Avx2Clones.h"
#include "nq/dsp/core/PolynomialMath.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace nq::dsp::modal
{
namespace
{
std::size_t roundedUpToGroups (std::size_t count) { return (count + 7) / 8 * 8; }

// The driven loop is compiled for any x86-64 processor and for AVX2 with FMA; its helpers are
// always inlined, so the note that 32-byte vectors pass differently without AVX concerns no call.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
typedef float Eight __attribute__ ((vector_size (32)));

struct DrivenModes
{
    float* re;
    float* im;
    const float* rotationRe;
    const float* rotationIm;
    const float* inputGain;
    const float* gain;
    const float* tapGain;
    std::size_t groups;
};

__attribute__ ((always_inline)) inline Eight loadEight (const float* p) noexcept
{
    Eight v;
    std::memcpy (&v, p, sizeof (Eight));
    return v;
}

__attribute__ ((always_inline)) inline float sumOf (Eight v) noexcept
{
    return ((v[0] + v[4]) + (v[1] + v[5])) + ((v[2] + v[6]) + (v[3] + v[7]));
}

/** The ring energy of the group of eight modes from m on: the eight products as one vector, then added
    in lane order, as a loop over the modes adds them. */
__attribute__ ((always_inline)) inline float groupEnergyAt (const float* gain, const float* tapGain, const float* re,
                                                            const float* im, std::size_t m) noexcept
{
    const Eight g = loadEight (gain + m), t = loadEight (tapGain + m), r = loadEight (re + m), i = loadEight (im + m);
    const Eight e = (g * g + t * t) * (r * r + i * i);
    return ((((((e[0] + e[1]) + e[2]) + e[3]) + e[4]) + e[5]) + e[6]) + e[7];
}

/** drivenLoop for a bank of G groups, the states in registers across the run: through memory, every sample
    waited on the stores of the one before. Each sample computes exactly as drivenLoop does. */
template <std::size_t G>
__attribute__ ((always_inline)) inline float drivenInRegisters (const DrivenModes& b, const float* force, float* output,
                                                                float* tapOutput, std::size_t n) noexcept
{
    Eight c[G], s[G], re[G], im[G], input[G], gain[G], tapGain[G];
    for (std::size_t g = 0; g < G; ++g)
    {
        const std::size_t m = 8 * g;
        c[g] = loadEight (b.rotationRe + m);
        s[g] = loadEight (b.rotationIm + m);
        re[g] = loadEight (b.re + m);
        im[g] = loadEight (b.im + m);
        input[g] = loadEight (b.inputGain + m);
        gain[g] = loadEight (b.gain + m);
        tapGain[g] = loadEight (b.tapGain + m);
    }
    float tap = 0.0f;
    for (std::size_t j = 0; j < n; ++j)
    {
        Eight out {}, taps {};
        const Eight f = Eight {} + force[j];
        for (std::size_t g = 0; g < G; ++g)
        {
            const Eight nextIm = s[g] * re[g] + c[g] * im[g];
            const Eight nextRe = c[g] * re[g] - s[g] * im[g] + f * input[g];
            re[g] = nextRe;
            im[g] = nextIm;
            out += gain[g] * nextIm;
            taps += tapGain[g] * nextIm;
        }
        output[j] = sumOf (out);
        tap = sumOf (taps);
        tapOutput[j] = tap;
    }
    for (std::size_t g = 0; g < G; ++g)
    {
        std::memcpy (b.re + 8 * g, &re[g], sizeof (Eight));
        std::memcpy (b.im + 8 * g, &im[g], sizeof (Eight));
    }
    return tap;
}

__attribute__ ((always_inline)) inline float drivenLoop (const DrivenModes& b, const float* force, float* output,
                                                         float* tapOutput, std::size_t n) noexcept
{
    // Banks of up to six groups (a frame, a body, a drum's head) keep their states in registers, and
    // their factors and gains as operands read from the stack.
    switch (b.groups)
    {
        case 1: return drivenInRegisters<1> (b, force, output, tapOutput, n);
        case 2: return drivenInRegisters<2> (b, force, output, tapOutput, n);
        case 3: return drivenInRegisters<3> (b, force, output, tapOutput, n);
        case 4: return drivenInRegisters<4> (b, force, output, tapOutput, n);
        case 5: return drivenInRegisters<5> (b, force, output, tapOutput, n);
        case 6: return drivenInRegisters<6> (b, force, output, tapOutput, n);
        default: break;
    }
    float tap = 0.0f;
    for (std::size_t j = 0; j < n; ++j)
    {
        Eight out {}, taps {};
        const Eight f = Eight {} + force[j];
        for (std::size_t g = 0; g < b.groups; ++g)
        {
            const std::size_t m = 8 * g;
            const Eight c = loadEight (b.rotationRe + m), s = loadEight (b.rotationIm + m), re = loadEight (b.re + m),
                        im = loadEight (b.im + m);
            const Eight nextIm = s * re + c * im;
            const Eight nextRe = c * re - s * im + f * loadEight (b.inputGain + m);
            std::memcpy (b.re + m, &nextRe, sizeof (Eight));
            std::memcpy (b.im + m, &nextIm, sizeof (Eight));
            out += loadEight (b.gain + m) * nextIm;
            taps += loadEight (b.tapGain + m) * nextIm;
        }
        output[j] = sumOf (out);
        tap = sumOf (taps);
        tapOutput[j] = tap;
    }
    return tap;
}

float drivenBaseline (const DrivenModes& b, const float* force, float* output, float* tapOutput, std::size_t n) noexcept
{
    return drivenLoop (b, force, output, tapOutput, n);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__ ((target ("avx2,fma"))) float drivenAvx2Fma (const DrivenModes& b, const float* force, float* output,
                                                           float* tapOutput, std::size_t n) noexcept
{
    return drivenLoop (b, force, output, tapOutput, n);
}
#else
float drivenAvx2Fma (const DrivenModes& b, const float* force, float* output, float* tapOutput, std::size_t n) noexcept
{
    return drivenLoop (b, force, output, tapOutput, n);
}
#endif
#pragma GCC diagnostic pop
/** The radius a decay rate (1/s, not negative) gives a mode's turn per sample; an endless rate ends at 0. */
[[gnu::always_inline]] inline double radiusFor (double rate, double sampleRate) noexcept
{
    const double exponent = -rate / sampleRate;
    return poly::exp (exponent < -700.0 ? -700.0 : exponent);
}

typedef double Four __attribute__ ((vector_size (32)));
typedef std::uint64_t FourBits __attribute__ ((vector_size (32)));
typedef float FourFloats __attribute__ ((vector_size (16)));

/** What turnsOf reads (the angles and, in place of the radii, the decay rates) and fills, per mode. */
struct ModeTurns
{
    const double* angle;
    double* rateToRadius;
    double* cosines;
    double* sines;
    float* radius;
    float* rotationRe;
    float* rotationIm;
};

template <typename T, typename V>
[[gnu::always_inline]] inline V loadFour (const T* p) noexcept
{
    V v;
    std::memcpy (&v, p, sizeof (V));
    return v;
}

template <typename T, typename V>
[[gnu::always_inline]] inline void storeFour (T* p, V v) noexcept
{
    std::memcpy (p, &v, sizeof (V));
}

/** Four modes from `at` on: cosine and sine of the angle, the radius (as radiusFor gives it) and the
    rotation rounded to float, unchecked against the unit circle. */
[[gnu::always_inline]] inline void turnFour (const ModeTurns& t, double sampleRate, std::size_t at) noexcept
{
    Four s, c;
    poly::sinCosLanes<Four, FourBits> (loadFour<double, Four> (t.angle + at), s, c);
    const Four exponent = -loadFour<double, Four> (t.rateToRadius + at) / sampleRate;
    const Four rho = poly::expLanes<Four, FourBits> (exponent < -700.0 ? Four {} - 700.0 : exponent);
    storeFour (t.cosines + at, c);
    storeFour (t.sines + at, s);
    storeFour (t.rateToRadius + at, rho);
    storeFour (t.radius + at, __builtin_convertvector(rho, FourFloats));
    storeFour (t.rotationRe + at, __builtin_convertvector(rho * c, FourFloats));
    storeFour (t.rotationIm + at, __builtin_convertvector(rho * s, FourFloats));
}

/** turnFour over n modes, four to a vector: a glide sets every mode anew each chunk, and a call to
    libm's sin, cos and exp per mode cost as much as the bank's rendering. */
NQ_AVX2_CLONES void turnsOf (const ModeTurns& t, double sampleRate, std::size_t n) noexcept
{
    std::size_t at = 0;
    for (; at + 4 <= n; at += 4)
        turnFour (t, sampleRate, at);
    if (at == n)
        return;
    // The last few through a padded copy: the tables hold no more than the capacity.
    double angle[4] {}, rate[4] {}, cosines[4], sines[4];
    float radius[4], re[4], im[4];
    const std::size_t left = n - at;
    std::copy_n (t.angle + at, left, angle);
    std::copy_n (t.rateToRadius + at, left, rate);
    turnFour ({ angle, rate, cosines, sines, radius, re, im }, sampleRate, 0);
    std::copy_n (rate, left, t.rateToRadius + at);
    std::copy_n (cosines, left, t.cosines + at);
    std::copy_n (sines, left, t.sines + at);
    std::copy_n (radius, left, t.radius + at);
    std::copy_n (re, left, t.rotationRe + at);
    std::copy_n (im, left, t.rotationIm + at);
}
} // namespace

void ModalBank::renderDriven (const float* force, float* output, float* tapOutput, std::size_t n) noexcept
{
    if (activeModes == 0)
    {
        std::fill (output, output + n, 0.0f);
        std::fill (tapOutput, tapOutput + n, 0.0f);
        lastTap = 0.0f;
        return;
    }
    wakeAllGroups();
    const DrivenModes modes { stateRe.data(),   stateIm.data(), rotationRe.data(), rotationIm.data(),
                              inputGain.data(), gain.data(),    tapGain.data(),    activeGroups() };
    lastTap = kernelPath == KernelPath::avx2Fma ? drivenAvx2Fma (modes, force, output, tapOutput, n)
                                                : drivenBaseline (modes, force, output, tapOutput, n);
    if (!std::isfinite (lastTap))
    {
        reset();
        lastTap = 0.0f;
    }
}

void ModalBank::prepare (double newSampleRate, std::size_t capacity)
{
    assert (newSampleRate > 0.0);
    sampleRate = newSampleRate;
    for (auto* base : { &baseAngle, &baseCos, &baseSin, &radiusWork })
        base->assign (capacity, 0.0);
    radius.assign (capacity, 0.0f);

    const std::size_t rounded = roundedUpToGroups (capacity);
    for (auto* lane : { &rotationRe, &rotationIm, &inputGain, &gain, &tapGain, &stateRe, &stateIm, &rampRe, &rampIm })
        lane->assign (rounded, 0.0f);

    activeModes = 0;
    rampLength = 0;
    rampSteps = 0;
    rampProgress = 0.0f;
    lastTap = 0.0f;
    liveGroups = 0;
    peakEnergy = 0.0f;
}

void ModalBank::reset() noexcept
{
    std::fill (stateRe.begin(), stateRe.end(), 0.0f);
    std::fill (stateIm.begin(), stateIm.end(), 0.0f);
    rampLength = 0;
    rampSteps = 0;
    rampProgress = 0.0f;
    lastTap = 0.0f;
    liveGroups = 0;
    peakEnergy = 0.0f;
}

void ModalBank::setModes (std::span<const Mode> modes) noexcept
{
    const double half = 0.5 * sampleRate;
    const std::size_t capacity = baseAngle.size();
    std::size_t j = 0;
    for (const Mode& mode : modes)
    {
        if (j == capacity)
            break;
        if (!(mode.frequency > 0.0 && mode.frequency < half))
            continue;

        const double omega = 2.0 * std::numbers::pi * mode.frequency;
        baseAngle[j] = omega / sampleRate;
        radiusWork[j] = mode.decay > 0.0 ? mode.decay : 0.0; // negative (and NaN) decay: the mode rings on
        inputGain[j] = static_cast<float> ((1.0 / sampleRate) * mode.inputGain / omega);
        gain[j] = mode.gain;
        tapGain[j] = mode.tapGain;
        ++j;
    }
    turnsOf ({ baseAngle.data(), radiusWork.data(), baseCos.data(), baseSin.data(), radius.data(), rotationRe.data(),
               rotationIm.data() },
             sampleRate, j);
    // The rotations as storeRotation keeps them: the rare one rounded out of the unit circle goes through it.
    for (std::size_t k = 0; k < j; ++k)
        if (double (rotationRe[k]) * rotationRe[k] + double (rotationIm[k]) * rotationIm[k] > 1.0)
            storeRotation (k, radiusWork[k] * baseCos[k], radiusWork[k] * baseSin[k]);

    // A pending ramp share belongs to the mode's state: it drops out with it. Its gains go too:
    // the loops run whole groups of eight, and a dropped lane in the last one would still take
    // force and sound.
    for (std::size_t k = j; k < activeModes; ++k)
        stateRe[k] = stateIm[k] = rampRe[k] = rampIm[k] = inputGain[k] = gain[k] = tapGain[k] = 0.0f;
    activeModes = j;
    // Silent groups stay silent under new modes; the rest keep ringing.
    liveGroups = std::min (liveGroups, activeGroups());
}

void ModalBank::setDecay (std::size_t index, double decay) noexcept
{
    assert (index < radius.size());
    if (index >= radius.size())
        return;
    const double rate = decay > 0.0 ? decay : 0.0; // negative (and NaN) decay: the mode rings on
    const double rho = radiusFor (rate, sampleRate);
    radius[index] = static_cast<float> (rho);
    storeRotation (index, rho * baseCos[index], rho * baseSin[index]);
}

void ModalBank::storeRotation (std::size_t index, double re, double im) noexcept
{
    auto c = static_cast<float> (re);
    auto s = static_cast<float> (im);
    const auto magnitude = [] (float x, float y) { return double (x) * x + double (y) * y; };

    // Rounding to float can lift the factor's magnitude just above 1, and a
    // mode that does not decay then swells without bound over a long note.
    // Take the nearby float pair closest to the unit circle from inside.
    if (magnitude (c, s) > 1.0)
    {
        const float roundedC = c, roundedS = s;
        double best = -1.0;
        for (int dc = -2; dc <= 2; ++dc)
        {
            for (int ds = -2; ds <= 2; ++ds)
            {
                float tryC = roundedC, tryS = roundedS;
                for (int k = 0; k < std::abs (dc); ++k)
                    tryC = std::nextafter (tryC, dc < 0 ? -2.0f : 2.0f);
                for (int k = 0; k < std::abs (ds); ++k)
                    tryS = std::nextafter (tryS, ds < 0 ? -2.0f : 2.0f);
                const double m = magnitude (tryC, tryS);
                if (m <= 1.0 && m > best)
                {
                    best = m;
                    c = tryC;
                    s = tryS;
                }
            }
        }
    }
    rotationRe[index] = c;
    rotationIm[index] = s;
}

void ModalBank::setGains (std::span<const float> gains, std::span<const float> tapGains) noexcept
{
    const std::size_t n = std::min ({ gains.size(), tapGains.size(), activeModes });
    std::copy_n (gains.begin(), n, gain.begin());
    std::copy_n (tapGains.begin(), n, tapGain.begin());
}

void ModalBank::detune (std::span<const float> relativeOffsets) noexcept
{
    const std::size_t n = std::min (relativeOffsets.size(), activeModes);
    for (std::size_t j = 0; j < n; ++j)
    {
        // Short series of the extra angle's cosine and sine: offsets are small.
        const double x = double (relativeOffsets[j]) * baseAngle[j];
        const double cosExtra = 1.0 - x * x / 2.0;
        const double sinExtra = x * (1.0 - x * x / 6.0);
        const double rho = radius[j];
        storeRotation (j, rho * (baseCos[j] * cosExtra - baseSin[j] * sinExtra),
                       rho * (baseSin[j] * cosExtra + baseCos[j] * sinExtra));
    }
}

void ModalBank::excite (float force) noexcept
{
    if (force != 0.0f)
        wakeAllGroups();
    for (std::size_t m = 0; m < activeModes; ++m)
        stateRe[m] += force * inputGain[m];
}

void ModalBank::pluck (std::span<const float> amplitudes) noexcept
{
    wakeAllGroups();
    const std::size_t n = std::min (amplitudes.size(), activeModes);
    for (std::size_t m = 0; m < n; ++m)
        stateRe[m] += amplitudes[m];
}

void ModalBank::pluck (std::span<const float> amplitudes, std::span<const float> phases) noexcept
{
    wakeAllGroups();
    const std::size_t n = std::min ({ amplitudes.size(), phases.size(), activeModes });
    for (std::size_t m = 0; m < n; ++m)
    {
        stateRe[m] += amplitudes[m] * std::sin (phases[m]);
        stateIm[m] += amplitudes[m] * std::cos (phases[m]);
    }
}

void ModalBank::pluck (std::span<const float> amplitudes, std::span<const float> phases,
                       std::size_t numSamples) noexcept
{
    if (numSamples < 2)
    {
        pluck (amplitudes, phases);
        return;
    }
    flushRamp();
    wakeAllGroups();
    const std::size_t n = std::min ({ amplitudes.size(), phases.size(), activeModes });
    for (std::size_t m = 0; m < n; ++m)
    {
        rampRe[m] = amplitudes[m] * std::sin (phases[m]);
        rampIm[m] = amplitudes[m] * std::cos (phases[m]);
    }
    std::fill (rampRe.begin() + static_cast<std::ptrdiff_t> (n), rampRe.end(), 0.0f);
    std::fill (rampIm.begin() + static_cast<std::ptrdiff_t> (n), rampIm.end(), 0.0f);
    rampSteps = 0;
    rampProgress = 0.0f;
    rampLength = numSamples;
}

float ModalBank::advance() noexcept
{
    float out = 0.0f, tapSum = 0.0f;
    for (std::size_t m = 0; m < activeModes; ++m)
    {
        const float c = rotationRe[m], s = rotationIm[m], re = stateRe[m], im = stateIm[m];
        const float nextIm = s * re + c * im;
        stateRe[m] = c * re - s * im;
        stateIm[m] = nextIm;
        out += gain[m] * nextIm;
        tapSum += tapGain[m] * nextIm;
    }
    lastTap = tapSum;
    if (!std::isfinite (tapSum))
    {
        reset();
        return 0.0f;
    }
    return out;
}

void ModalBank::recoverIfNotFinite (float lastSum) noexcept
{
    // Every state enters the tap sum (0 times NaN or infinity is NaN), so one check covers the bank.
    if (!std::isfinite (lastSum))
        reset();
}

float ModalBank::processSample (float force) noexcept
{
    const float out = advance();
    excite (force);
    return out;
}

void ModalBank::renderBlock (std::span<float> output, std::span<float> tapOutput) noexcept
{
    assert (tapOutput.empty() || tapOutput.size() >= output.size());
    const std::size_t n = output.size();
    float* tapData = tapOutput.empty() ? nullptr : tapOutput.data();
    std::size_t done = 0;
    for (; done < n && rampLength > 0; ++done)
    {
        applyRampStep();
        renderFree (output.data() + done, tapData == nullptr ? nullptr : tapData + done, 1);
    }
    if (done < n)
        renderFree (output.data() + done, tapData == nullptr ? nullptr : tapData + done, n - done);
    if (rampLength == 0)
        dropQuietGroups();
}

void ModalBank::dropQuietGroups() noexcept
{
    const auto groupEnergy = [this] (std::size_t group)
    { return groupEnergyAt (gain.data(), tapGain.data(), stateRe.data(), stateIm.data(), 8 * group); };
    float total = 0.0f;
    for (std::size_t g = 0; g < liveGroups; ++g)
        total += groupEnergy (g);
    peakEnergy = std::max (peakEnergy, total);
    // A free group only decays: once 100 dB below the loudest it stays there, so it can go.
    while (liveGroups > 0 && groupEnergy (liveGroups - 1) <= 1e-10f * peakEnergy)
    {
        --liveGroups;
        std::fill_n (stateRe.begin() + static_cast<std::ptrdiff_t> (8 * liveGroups), 8, 0.0f);
        std::fill_n (stateIm.begin() + static_cast<std::ptrdiff_t> (8 * liveGroups), 8, 0.0f);
    }
}

void ModalBank::renderFree (float* output, float* tapOutput, std::size_t numSamples) noexcept
{
    if (activeModes == 0)
    {
        lastTap = 0.0f;
        return;
    }
    const detail::FreeVibration modes { stateRe.data(),
                                        stateIm.data(),
                                        rotationRe.data(),
                                        rotationIm.data(),
                                        gain.data(),
                                        tapGain.data(),
                                        std::min (liveGroups, activeGroups()) };
    lastTap = renderer (modes, output, tapOutput, numSamples);
    recoverIfNotFinite (lastTap);
}

void ModalBank::applyRampStep() noexcept
{
    ++rampSteps;
    const float p = 0.5f - 0.5f * std::cos (float (rampSteps) * std::numbers::pi_v<float> / float (rampLength));
    const float delta = p - rampProgress;
    rampProgress = p;
    for (std::size_t m = 0; m < activeModes; ++m)
    {
        stateRe[m] += delta * rampRe[m];
        stateIm[m] += delta * rampIm[m];
        // The pending amplitude turns with the mode so that it lands in phase.
        const auto c = static_cast<float> (baseCos[m]), s = static_cast<float> (baseSin[m]);
        const float r = rampRe[m], q = rampIm[m];
        rampRe[m] = c * r - s * q;
        rampIm[m] = s * r + c * q;
    }
    if (rampSteps >= rampLength)
        rampLength = 0;
}

void ModalBank::flushRamp() noexcept
{
    if (rampLength == 0)
        return;
    const float rest = 1.0f - rampProgress;
    for (std::size_t m = 0; m < activeModes; ++m)
    {
        stateRe[m] += rest * rampRe[m];
        stateIm[m] += rest * rampIm[m];
    }
    rampLength = 0;
}

float ModalBank::outputEnergy() const noexcept
{
    float lanes[8] = {};
    // Whole groups eight lanes at a time, as vectors; the same sums per lane in the same order.
    const std::size_t whole = activeModes / 8 * 8;
    const float *g = gain.data(), *re = stateRe.data(), *im = stateIm.data();
    for (std::size_t m = 0; m < whole; m += 8)
        for (std::size_t l = 0; l < 8; ++l)
            lanes[l] += g[m + l] * g[m + l] * (re[m + l] * re[m + l] + im[m + l] * im[m + l]);
    for (std::size_t m = whole; m < activeModes; ++m)
        lanes[m % 8] += gain[m] * gain[m] * (stateRe[m] * stateRe[m] + stateIm[m] * stateIm[m]);
    float sum = 0.0f;
    for (const float lane : lanes)
        sum += lane;
    return sum;
}

void ModalBank::setKernelPath (KernelPath path) noexcept
{
    kernelPath = isAvailable (path) ? path : KernelPath::baseline;
    renderer = detail::freeRendererFor (kernelPath);
}
} // namespace nq::dsp::modal
