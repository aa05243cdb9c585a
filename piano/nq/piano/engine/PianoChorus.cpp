/*
 * Models the strings of one key as a bank of decaying, rotating complex numbers and renders their
 * sum at the bridge. After prepare, configure solves the coupled strings partial by partial and
 * derives each mode's rotation and its input, output and hammer weights. A strike runs sample by
 * sample through excite and advance, while renderBlock carries free vibration in chunks of up to
 * 64 samples. Modes are handled in groups of eight, and groups marked silent are skipped until
 * excite wakes them. Whatever changes a rotation or wakes a group must zero powerLength, or
 * renderBlock would use stale powers.
 */
#include "nq/piano/engine/PianoChorus.h"

#include "nq/piano/engine/ChorusKernels.h"

#include "nq/dsp/core/LaneMath.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace nq::piano
{
namespace
{
using Complex = std::complex<double>;

// Using floor keeps the result in 0 to 1 for negative input too: -0.3 gives 0.7.
double fract (double x) noexcept { return x - std::floor (x); }

/** Eigenvalues of diag(s) - c J (J all ones) for one to three strings. */
void coupledPoles (const Complex* s, int count, Complex c, Complex* lambda) noexcept
{
    if (count == 1)
    {
        lambda[0] = s[0] - c;
        return;
    }
    if (count == 2)
    {
        // The quadratic formula for a 2 by 2 matrix. For two equal strings the root is 2c, which
        // gives s and s - 2c: one mode does not feel the bridge, the other feels it twice.
        const Complex root = std::sqrt ((s[0] - s[1]) * (s[0] - s[1]) + 4.0 * c * c);
        lambda[0] = ((s[0] - c) + (s[1] - c) + root) / 2.0;
        lambda[1] = ((s[0] - c) + (s[1] - c) - root) / 2.0;
        return;
    }

    // The characteristic polynomial, multiplied out so that it needs no division by x - s[l]; its
    // three zeros are the eigenvalues.
    const auto polynomial = [s, c] (Complex x)
    {
        const Complex d0 = x - s[0], d1 = x - s[1], d2 = x - s[2];
        return d0 * d1 * d2 + c * (d1 * d2 + d0 * d2 + d0 * d1);
    };
    // The unequal imaginary offsets keep the starting values apart even for three equal strings;
    // two equal values would make a denominator below zero. For equal strings s - 3c is the exact
    // third eigenvalue, so the first guess starts close to it.
    lambda[0] = (s[0] + s[1] + s[2]) / 3.0 - 3.0 * c + Complex (0.0, 0.1);
    lambda[1] = s[1] + Complex (0.0, 0.05);
    lambda[2] = s[2] - Complex (0.0, 0.05);

    // Durand-Kerner, each root updated with the values already improved in the sweep.
    for (int sweep = 0; sweep < 60; ++sweep)
    {
        double largest = 0.0;
        for (int k = 0; k < 3; ++k)
        {
            Complex denominator (1.0, 0.0);
            for (int j = 0; j < 3; ++j)
                if (j != k)
                    denominator *= lambda[k] - lambda[j];
            const Complex correction = polynomial (lambda[k]) / denominator;
            lambda[k] -= correction;
            largest = std::max (largest, std::abs (correction));
        }
        if (largest < 1e-12)
            break;
    }
}

using Vector3 = std::array<Complex, 3>;

// No conjugates are taken, so the result is orthogonal to both inputs in the same plain sum that a
// matrix product uses. That is what nullVector needs from it.
Vector3 cross (const Vector3& a, const Vector3& b) noexcept
{
    return { a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0] };
}

double size1 (const Vector3& v) noexcept { return std::abs (v[0]) + std::abs (v[1]) + std::abs (v[2]); }

/** A null vector of A - lambda I, the participation of each string in the mode. */
Vector3 nullVector (const Complex* s, int count, Complex c, Complex lambda) noexcept
{
    if (count == 1)
        return { Complex (1.0), Complex(), Complex() };
    if (count == 2)
    {
        // The matrix is singular at an eigenvalue, so a vector that cancels one row cancels the
        // other too. The larger row is used because the smaller may hold little but rounding
        // error.
        const Complex r00 = s[0] - c - lambda, r01 = -c, r10 = -c, r11 = s[1] - c - lambda;
        if (std::abs (r00) + std::abs (r01) >= std::abs (r10) + std::abs (r11))
            return { c, s[0] - c - lambda, Complex() };
        return { -(s[1] - c - lambda), -c, Complex() };
    }
    Vector3 rows[3];
    for (int l = 0; l < 3; ++l)
        for (int m = 0; m < 3; ++m)
            rows[l][(size_t)m] = l == m ? s[l] - c - lambda : -c;
    // Each candidate cancels two rows, but comes out near zero if those two are parallel or
    // vanish. With c = 0 and lambda = s[0] the first row is all zeros, so only the third candidate
    // is usable, and it points at the first string alone.
    const Vector3 candidates[3] = { cross (rows[0], rows[1]), cross (rows[0], rows[2]), cross (rows[1], rows[2]) };
    int best = 0;
    for (int i = 1; i < 3; ++i)
        if (size1 (candidates[i]) > size1 (candidates[best]))
            best = i;
    return candidates[best];
}
} // namespace

void PianoChorus::prepare (double rate)
{
    sampleRate = rate;
    samplePeriod = 1.0 / rate;
    // The arrays fit the largest key: 128 partials with three coupled modes and one companion each
    // make 512 modes, or 64 groups of eight.
    const auto n = (size_t)maxModes;
    pole.assign (n, {});
    norm.assign (n, Complex (1.0));
    eigenvector.assign (n, {});
    damperWeight.assign (n, 1.0);
    partialIndex.assign (n, 0);
    companion.assign (n, 0);
    for (auto* v :
         { &rotationRe, &rotationIm, &baseRe, &baseIm, &anglePerSample, &glideWeight, &stateRe, &stateIm, &copyRe,
           &copyIm, &inputRe, &inputIm, &weightRe, &weightIm, &tapRe, &tapIm, &powerRe, &powerIm, &damping })
        v->assign (n, 0.0f);
    powerLength = 0;
    excitation.assign ((size_t)maxPartials, 0.0);
    hammerShape.assign ((size_t)maxPartials, 0.0f);
    // Room for 64 samples in eight lanes; a longer chunk in renderBlock would need more.
    accumulator.assign (64 * 8, 0.0f);
    groupSilent.assign ((size_t)maxModes / 8 + 1, 1);
    modeCount = renderCount = 0;
    engagement = -1.0;
    reset();
}

void PianoChorus::reset() noexcept
{
    std::fill (stateRe.begin(), stateRe.end(), 0.0f);
    std::fill (stateIm.begin(), stateIm.end(), 0.0f);
    std::fill (copyRe.begin(), copyRe.end(), 0.0f);
    std::fill (copyIm.begin(), copyIm.end(), 0.0f);
    std::fill (groupSilent.begin(), groupSilent.end(), 1);
    striking = false;
    lastTap = 0.0f;
    lastChunkEnergy = 0.0f;
}

void PianoChorus::configure (const NoteParameters& note, const Voicing& voicing, std::span<const double> detuneCents,
                             std::span<const std::complex<float>> bridge, std::span<const float> levels) noexcept
{
    using std::numbers::pi;
    assert (!stateRe.empty()); // prepared

    stringCount = std::clamp (note.strings, 1, 3);
    struckStrings = stringCount;
    companionGain = note.companionLevel;
    const int partials = std::clamp (note.partials, 1, maxPartials);
    // Rendering works on whole groups of eight, so the entries between the last mode and the end
    // of its group must be zero and not left from an earlier key with more partials.
    for (auto* v : { &rotationRe, &rotationIm, &baseRe, &baseIm, &anglePerSample, &glideWeight, &inputRe, &inputIm,
                     &weightRe, &weightIm, &tapRe, &tapIm })
        std::fill (v->begin(), v->end(), 0.0f);
    reset();

    const double b = note.inharmonicity * voicing.inharmonicity;
    const double modalMass = note.length * note.linearDensity / 2.0;
    // sin(n a) / (n a) is the mode's shape averaged over the width of the hammer, which weakens
    // high partials. Both widths must be above zero, as n a is a divisor.
    const double a = note.hammerWidth * pi * voicing.hammerWidth / (2.0 * note.length);
    const double limit = 0.98 * pi * sampleRate;
    const double f1 = note.frequency;

    int mode = 0;
    for (int n = 1; n <= partials; ++n)
    {
        // Stiffness stretches the partials, and the division by 1 + b keeps the first one exactly
        // at f1. With b = 0.0004 the tenth lies at 10.196 f1 instead of 10 f1.
        const double fn = n * f1 * std::sqrt ((1.0 + b * n * n) / (1.0 + b));
        const double omega = 2.0 * pi * fn;
        // Room for a string 12 cents sharp below 0.49 of the rate.
        if (omega * std::pow (2.0, 1.0 / 100.0) >= limit)
            break;

        const double shape = std::sin (n * pi * note.strikePosition) * std::sin (n * a) / (n * a);
        // The frequency term is zero for the first partial, so the fundamental's decay depends on
        // fundamentalDecay and sustain alone.
        const double sigma =
            note.fundamentalDecay / voicing.sustain + note.highDamping * voicing.trebleDamping * (fn * fn - f1 * f1);
        Complex c = (size_t)n <= bridge.size() ? Complex (bridge[(size_t)n - 1]) : Complex (bridgeCoupling (fn), 0.0);
        c *= voicing.bridgeCoupling;

        Complex s[3];
        for (int l = 0; l < stringCount; ++l)
        {
            // A repeatable scatter from note, partial and string: r lies between -0.5 and 0.5,
            // which moves the string by at most 0.05 cents, the same at each configure.
            const double r = fract (std::sin ((note.note * 12.9898 + n * 78.233) + l * 37.719) * 43758.5453) - 0.5;
            const double detune = (size_t)l < detuneCents.size() ? detuneCents[(size_t)l] : 0.0;
            s[l] = Complex (-sigma, omega * std::pow (2.0, (detune + 0.1 * r) / 1200.0) + 0.001 * l);
        }

        Complex lambda[3];
        coupledPoles (s, stringCount, c, lambda);
        // The bridge may only add damping; anything else falls back to free strings.
        bool accepted = true;
        for (int k = 0; k < stringCount; ++k)
            accepted = accepted && std::isfinite (lambda[k].real()) && std::isfinite (lambda[k].imag()) &&
                       lambda[k].real() <= 1e-7 * omega - sigma;
        if (!accepted)
        {
            // The coupling is cleared along with the poles because nullVector below rebuilds the
            // matrix from c; vectors and poles have to belong to the same system.
            c = 0.0;
            for (int k = 0; k < stringCount; ++k)
                lambda[k] = s[k];
        }

        // The displacement amplitude a unit impulse leaves in an oscillator of this mass and
        // angular frequency.
        excitation[(size_t)n - 1] = shape / (omega * modalMass);
        hammerShape[(size_t)n - 1] = (float)shape;
        // Tension times the slope of the mode at the bridge end, where the sign flips from one
        // partial to the next.
        double bridgeWeight = (n % 2 == 1 ? 1.0 : -1.0) * note.tension * n * pi / note.length;
        if ((size_t)n <= levels.size())
            bridgeWeight *= levels[(size_t)n - 1];
        const double efficiency = damperEfficiency (note, n);
        const double slope = n * pi / note.length;

        for (int k = 0; k < stringCount; ++k)
        {
            Vector3 v = nullVector (s, stringCount, c, lambda[k]);
            Complex sum = 0.0, squares = 0.0;
            double magnitude = 0.0;
            for (int l = 0; l < stringCount; ++l)
            {
                sum += v[(size_t)l];
                squares += v[(size_t)l] * v[(size_t)l];
                magnitude += std::norm (v[(size_t)l]);
            }
            // The squares are summed without conjugates and can cancel: v = (1, i) gives 1 - 1 = 0
            // while the magnitude is 2. Dividing by such a sum would blow up the input gain, so
            // the mode is muted and its divisor set to 1.
            if (magnitude == 0.0 || std::abs (squares) < 1e-6 * magnitude)
            {
                v = {};
                sum = 0.0;
                squares = 1.0;
                magnitude = 0.0;
            }
            // The vectors are not scaled to unit length. A factor on v cancels later, as it enters
            // the input gain and the output weight once each and squares twice.
            const auto m = (size_t)mode++;
            pole[m] = lambda[k];
            eigenvector[m] = v;
            norm[m] = squares;
            damperWeight[m] = efficiency;
            glideWeight[m] = (float)(slope * slope * magnitude / stringCount);
            const Complex w = bridgeWeight * sum;
            weightRe[m] = (float)w.real();
            weightIm[m] = (float)w.imag();
            companion[m] = 0;
            partialIndex[m] = (std::uint16_t) (n - 1);
        }

        // A mode just above the partial that the other strings do not feel (the string's second polarisation).
        const double r = fract (std::sin ((note.note * 12.9898 + n * 78.233) + 264.033) * 43758.5453) - 0.5;
        const auto m = (size_t)mode++;
        // The offset runs from 0.05 to 0.35 Hz, so this mode beats slowly against a free string at
        // the partial's nominal frequency.
        pole[m] = Complex (-sigma, omega + 2.0 * pi * (0.2 + 0.3 * r));
        eigenvector[m] = {};
        norm[m] = 1.0;
        damperWeight[m] = efficiency;
        glideWeight[m] = (float)(slope * slope);
        weightRe[m] = (float)bridgeWeight;
        weightIm[m] = 0.0f;
        companion[m] = 1;
        partialIndex[m] = (std::uint16_t) (n - 1);
    }

    modeCount = mode;
    // Rounded up to whole groups: 13 modes are rendered as 16.
    renderCount = (mode + 7) / 8 * 8;
    // Each mode's state is kept multiplied by its output weight, so a mode's output is its state's
    // imaginary part; the glide sees the state through the weight. A weight of zero becomes one far below
    // anything heard, so the hammer and the glide still feel the mode.
    for (size_t m = 0; m < (size_t)modeCount; ++m)
    {
        if (weightRe[m] == 0.0f && weightIm[m] == 0.0f)
            weightRe[m] = 1.0e-12f;
        glideWeight[m] = (float)((double)glideWeight[m] / std::norm (Complex (weightRe[m], weightIm[m])));
    }
    damperRate = note.hasDamper ? note.damperDecay : 0.0;
    engagement = 0.0;
    appliedGlide = smoothedGlide = 0.0;
    glideScale = note.axialStiffness / (16.0 * note.tension);
    // Runs after the damper values are set, as updatePole reads them. updateGains likewise needs
    // the final weights, since it divides by them and a zero weight has been replaced by now.
    for (size_t m = 0; m < (size_t)modeCount; ++m)
        updatePole (m);
    updateGains();
}

void PianoChorus::updatePole (std::size_t m) noexcept
{
    const Complex lambda = pole[m];
    // The exact step over one sample: the real part gives the decay, with the damper's share
    // added, and the imaginary part the angle. The unglided result stays in baseRe and baseIm for
    // updateGlide to start from.
    const Complex z = std::exp (Complex (samplePeriod * (lambda.real() - engagement * damperRate * damperWeight[m]),
                                         samplePeriod * lambda.imag()));
    rotationRe[m] = baseRe[m] = (float)z.real();
    rotationIm[m] = baseIm[m] = (float)z.imag();
    powerLength = 0;
    anglePerSample[m] = (float)(samplePeriod * lambda.imag());
}

void PianoChorus::updateGains() noexcept
{
    const int k = struckStrings;
    for (size_t m = 0; m < (size_t)modeCount; ++m)
    {
        const auto p = (size_t)partialIndex[m];
        // In the weighted states' terms: the input is multiplied by the weight, the tap divided by it.
        const Complex w (weightRe[m], weightIm[m]);
        if (companion[m] != 0)
        {
            // The companion is driven by the hammer but has no tap, so its motion does not show in
            // the displacement the hammer reads.
            const Complex input = excitation[p] * samplePeriod * companionGain * w;
            inputRe[m] = (float)input.real();
            inputIm[m] = (float)input.imag();
            tapRe[m] = tapIm[m] = 0.0f;
            continue;
        }
        // Only the struck strings count. In a mode where two strings move against each other, (1,
        // -1), hitting both gives 0 and leaves it still, while hitting one gives 1 and sets it
        // ringing.
        Complex sum = 0.0;
        for (int l = 0; l < k; ++l)
            sum += eigenvector[m][(size_t)l];
        const Complex input = (excitation[p] * samplePeriod / k) * sum / norm[m] * w;
        const Complex tapWeight = ((double)hammerShape[p] / k) * sum / w;
        inputRe[m] = (float)input.real();
        inputIm[m] = (float)input.imag();
        tapRe[m] = (float)tapWeight.real();
        tapIm[m] = (float)tapWeight.imag();
    }
}

void PianoChorus::setStruckStrings (int count) noexcept
{
    count = std::clamp (count, 1, stringCount);
    if (count == struckStrings)
        return;
    // Only the gains change here; what already rings keeps its state.
    struckStrings = count;
    updateGains();
}

void PianoChorus::setDamperEngagement (double value) noexcept
{
    // Compared with the last value applied, not the last one passed in, so a slow ramp still gets
    // through: after 0, a value of 0.003 is ignored and 0.006 is taken.
    if (std::abs (value - engagement) < 0.005)
        return;
    engagement = value;
    for (size_t m = 0; m < (size_t)modeCount; ++m)
        updatePole (m);
}

void PianoChorus::updateGlide() noexcept
{
    const float sum =
        modeEnergy() (stateRe.data(), stateIm.data(), glideWeight.data(), groupSilent.data(), (size_t)renderCount);
    const double energyNow = glideScale * sum;
    // Each call moves 15 percent of the way to the new value, so the speed of the glide follows
    // the block rate. The cap of 0.003 limits the rise to about 5.2 cents.
    smoothedGlide += 0.15 * (std::min (energyNow, 0.003) - smoothedGlide);

    double target = smoothedGlide;
    // Below this threshold the glide is set to exactly zero once, and later calls return early.
    // Above it, changes under 2e-5 are skipped, which spares rebuilding the rotations for an
    // inaudible step.
    if (smoothedGlide < 6e-5)
    {
        if (appliedGlide == 0.0)
            return;
        target = 0.0;
    }
    else if (std::abs (smoothedGlide - appliedGlide) < 2e-5)
        return;

    appliedGlide = target;
    // Four modes at a time, each as alone (the padding past the modes turns its zeros into zeros).
    using dsp::lanes::quarters::Quarter;
    namespace q4 = dsp::lanes::quarters;
    const float glide = (float)target;
    for (size_t m = 0; m < (size_t)modeCount; m += 4)
    {
        const Quarter x = glide * q4::load (&anglePerSample[m]);
        // The extra angle stays below about 0.0095 rad, so 1 - x * x / 2 and x stand in for cosine
        // and sine with almost no change in decay. Starting from the base rotation each time keeps
        // the errors from adding up.
        const Quarter c = 1.0f - x * x / 2.0f;
        const Quarter re = q4::load (&baseRe[m]), im = q4::load (&baseIm[m]);
        q4::store (&rotationRe[m], c * re - x * im);
        q4::store (&rotationIm[m], c * im + x * re);
    }
    powerLength = 0;
}

void PianoChorus::beginStrike() noexcept
{
    // The copy holds what was ringing before the strike and is handed to the stepper beside the
    // live states, which lets the tap leave that part out.
    std::copy (stateRe.begin(), stateRe.end(), copyRe.begin());
    std::copy (stateIm.begin(), stateIm.end(), copyIm.begin());
    striking = true;
    lastTap = 0.0f;
}

float PianoChorus::advance() noexcept
{
    const StrikeView modes { rotationRe.data(),
                             rotationIm.data(),
                             tapRe.data(),
                             tapIm.data(),
                             stateRe.data(),
                             stateIm.data(),
                             striking ? copyRe.data() : nullptr,
                             striking ? copyIm.data() : nullptr };
    return strikeStepper() (modes, (std::size_t)renderCount, &lastTap);
}

void PianoChorus::excite (float force) noexcept
{
    // The force reaches all modes, so no group may stay marked silent; renderBlock would skip it
    // and its new energy would not be heard.
    std::fill (groupSilent.begin(), groupSilent.end(), 0);
    powerLength = 0; // the groups that were silent kept no powers
    modeExciter() (stateRe.data(), stateIm.data(), inputRe.data(), inputIm.data(), force, (std::size_t)renderCount);
}

void PianoChorus::renderBlock (std::span<float> out) noexcept
{
    const GroupRenderer render = groupRenderer();
    const PoleRaiser raise = poleRaiser();
    const LaneFolder fold = laneFolder();
    const int groups = renderCount / 8;
    for (size_t start = 0; start < out.size(); start += 64)
    {
        // A block of 100 samples runs as 64 and 36. The powers belong to one length, so such a
        // block raises them again for each part, while blocks of 64 reuse them.
        const size_t n = std::min<size_t> (64, out.size() - start);
        if (n != powerLength)
        {
            // Only the sounding groups need their powers: a strike that wakes the others raises them all anew.
            for (int g = 0; g < groups;)
            {
                if (groupSilent[(size_t)g] != 0)
                {
                    ++g;
                    continue;
                }
                // Neighbouring sounding groups are raised in one call; a silent group ends the
                // run.
                const int from = g;
                while (g < groups && groupSilent[(size_t)g] == 0)
                    ++g;
                const auto first = (size_t)from * 8;
                raise (&rotationRe[first], &rotationIm[first], (size_t)(g - from) * 8, n, &powerRe[first],
                       &powerIm[first], &damping[first]);
            }
            powerLength = n;
        }
        bool any = false;
        ModeGroupView views[groupsPerCall];
        int indices[groupsPerCall];
        float energies[groupsPerCall];
        std::size_t pending = 0;
        bool rendered = false;
        // A group 100 dB below the instrument's strings or the key's own energy in the chunk before adds
        // nothing one could hear: it stops with the silent ones.
        const float floor = std::max (1e-9f, 1e-10f * std::max (lastChunkEnergy, instrumentEnergy));
        float chunkEnergy = 0.0f;
        const auto flush = [&]
        {
            // The chunk's first call writes the accumulator, so it need not be cleared.
            render (views, pending, n, accumulator.data(), energies, !rendered);
            rendered = true;
            for (std::size_t q = 0; q < pending; ++q)
                chunkEnergy += energies[q];
            // A group that falls below the floor has already added its part to this chunk. Its
            // states are zeroed so that no remainder returns when excite next wakes it.
            for (std::size_t q = 0; q < pending; ++q)
                if (energies[q] < floor)
                {
                    const auto first = (size_t)indices[q] * 8;
                    groupSilent[(size_t)indices[q]] = 1;
                    std::fill_n (&stateRe[first], 8, 0.0f);
                    std::fill_n (&stateIm[first], 8, 0.0f);
                }
            pending = 0;
        };
        for (int g = 0; g < groups; ++g)
        {
            if (groupSilent[(size_t)g] != 0)
                continue;
            const size_t first = (size_t)g * 8;
            views[pending] = { &rotationRe[first], &rotationIm[first], &powerRe[first], &powerIm[first],
                               &damping[first],    &stateRe[first],    &stateIm[first] };
            indices[pending++] = g;
            any = true;
            if (pending == groupsPerCall)
                flush();
        }
        // The last batch may be only partly full.
        if (pending > 0)
            flush();
        // Stored before the return below, so a chunk without sounding groups leaves zero here and
        // not an old energy.
        lastChunkEnergy = chunkEnergy;
        // With nothing rendered the accumulator still holds an earlier chunk, so it must not be
        // folded into the output. The remaining chunks can be dropped too, as only excite wakes a
        // group.
        if (!any)
            return;
        fold (accumulator.data(), n, out.data() + start);
    }
}

float PianoChorus::energy() const noexcept
{
    // The states carry their weights.
    return modeEnergy() (stateRe.data(), stateIm.data(), nullptr, groupSilent.data(), (size_t)renderCount);
}

double PianoChorus::modeFrequency (int mode) const noexcept
{
    // Read from the stored pole, which damper and glide leave alone; the index is not checked.
    return pole[(size_t)mode].imag() / (2.0 * std::numbers::pi);
}
} // namespace nq::piano
