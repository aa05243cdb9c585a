/*
 * Turns each sample into the response of a push-pull output stage: scaling and two shelves, one of
 * the output models, then two one-pole band limits. prepare picks the model through
 * inverterPresent, tubeModel and feedback, builds what it reads and ends in reset, so it has to
 * run before samples do. The model works at a supply factor taken from the sag envelope of earlier
 * samples, and its output then feeds that envelope. The tube models likewise move biasShift after
 * computing their output, so a sample is shaped by the shift its predecessors left.
 */
#include "nq/dsp/nonlinear/PushPullStage.h"

#include "nq/dsp/filters/AmpShelf.h"
#include "nq/dsp/nonlinear/RootSearch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::dsp::nonlinear
{
namespace
{
// closedValue and sliceFor repeat limits derived from these two as literals (8190 and 6), and
// closedShiftStep divides by 7, so they have to change together.
constexpr int closedPoints = 8192;
constexpr int closedSlices = 8;
// Below this the sag would divide by (nearly) zero; above it nothing changes.
constexpr float minimumSagFactor = 0.05f;
} // namespace

void PushPullStage::prepare (double newSampleRate, const PushPullDesign& newDesign)
{
    design = newDesign;
    sampleRate = newSampleRate;
    inputScale = static_cast<float> (design.driverGain);
    fullSwing = static_cast<float> (design.fullSwingVolts);
    crossoverWidth = static_cast<float> (design.crossoverVolts);
    sagAmount = static_cast<float> (design.sagAmount);
    // The decibels say how far feedback lowers the gain, and the loop needs that factor minus one:
    // 6 dB gives 1.995 - 1 = 0.995. Zero or negative decibels give 0, which sends tubeOutput and
    // processSample down their branches without a loop.
    feedback = static_cast<float> (std::pow (10.0, std::max (design.feedbackDb, 0.0) / 20.0) - 1.0);

    tubeModel = design.tubeModel;
    inverterPresent = false;
    inverterGain = 1.0f;
    closedOutput.clear();
    closedInverter.clear();
    closedIntegral.clear();
    if (tubeModel)
    {
        transfer.build (design.powerStage);
        cathodeBias = design.powerStage.cathodeBias;
        biasVolts = static_cast<float> (transfer.getBiasVolts());
        cathodeScale = static_cast<float> (transfer.getBiasVolts() * transfer.getReferenceCurrent() /
                                           std::max (transfer.getIdleCurrentTotal(), 1e-6));
        gridBiasEnvelope.prepare (sampleRate);
        gridBiasEnvelope.setAttackMs (2.0);
        gridBiasEnvelope.setReleaseMs (design.biasReleaseMs);
        cathodeBiasFilter.sampleRate = sampleRate;
        cathodeBiasFilter.mode = filters::OnePole::lowPass;
        // The filter takes a corner frequency, hence 1 / (2 pi tau): a time constant of 100 ms
        // gives about 1.6 Hz.
        cathodeBiasFilter.setCutoff (1.0 / (2.0 * std::numbers::pi * design.cathodeBiasMs * 0.001));
        inverterPresent = design.hasPhaseInverter;
        if (inverterPresent)
        {
            inverter.build (design.phaseInverter, design.inverterTube, 1.0);
            inverterGain = static_cast<float> (std::max (inverter.getSmallSignalGain(), 0.001));
            // The inverter's own small-signal gain is divided out, so small signals reach the
            // tubes with driverGain overall. buildClosedLoop reads inverterGain, the feedback and
            // the transfer, so it has to come after all three are set.
            inputScale = static_cast<float> (design.driverGain / inverterGain);
            buildClosedLoop();
        }
    }

    transformerHighPass.sampleRate = sampleRate;
    transformerHighPass.mode = filters::OnePole::highPass;
    transformerHighPass.setCutoff (design.transformerLowHz);
    transformerLowPass.sampleRate = sampleRate;
    transformerLowPass.mode = filters::OnePole::lowPass;
    transformerLowPass.setCutoff (design.transformerHighHz);

    sagEnvelope.prepare (sampleRate);
    sagEnvelope.setAttackMs (design.sagAttackMs);
    sagEnvelope.setReleaseMs (design.sagReleaseMs);

    // Each prepare puts both controls back to their middle; a caller with other positions has to
    // set them again afterwards.
    setPresence (0.5f);
    setResonance (0.5f);
    // This has to follow buildClosedLoop: it forgets the antiderivatives taken on the previous
    // tables, which must not be subtracted from values of the new ones.
    reset();
}

void PushPullStage::reset() noexcept
{
    presence.reset();
    resonance.reset();
    transformerHighPass.reset();
    transformerLowPass.reset();
    sagEnvelope.reset();
    sagValue = 0.0f;
    previousOutput = 0.0f;
    biasShift = 0.0f;
    previousClosedInput = 0.0;
    previousIntegralSlice = noSlice;
    gridBiasEnvelope.reset();
    cathodeBiasFilter.reset();
}

void PushPullStage::setPresence (float position) noexcept
{
    // std::clamp would let a NaN through into the filter coefficients, so it becomes 0 first. The
    // position scales the shelf in decibels: 0.5 of a 6 dB maximum is 3 dB.
    const float p = std::isnan (position) ? 0.0f : std::clamp (position, 0.0f, 1.0f);
    presence.setCoefficients (filters::ampShelf (true, design.presenceHz, sampleRate, p * design.presenceMaxDb));
}

void PushPullStage::setResonance (float position) noexcept
{
    const float r = std::isnan (position) ? 0.0f : std::clamp (position, 0.0f, 1.0f);
    resonance.setCoefficients (filters::ampShelf (false, design.resonanceHz, sampleRate, r * design.resonanceMaxDb));
}

float PushPullStage::invert (float x, float& slope) const noexcept
{
    // Without an inverter this is a straight wire; its slope of 1 keeps the Newton step in
    // tubeOutput correct.
    if (!inverterPresent)
    {
        slope = 1.0f;
        return x;
    }
    return inverter.lookup (x, slope);
}

// Solves level = transfer (inverter (w - b * level)) once for each input and bias shift, so
// closedLoopOutput needs no iteration. The tables hold the loop at the nominal supply; the caller
// scales around them.
void PushPullStage::buildClosedLoop()
{
    const float b = feedback * biasVolts / inverterGain;
    // Widens the range until the inverter's slope on both sides is below a thousandth of its
    // small-signal gain, that is until it has flattened out. Sixty steps of 1.2 bound the search
    // at about 28000.
    float range = 0.5f;
    for (int attempt = 0; attempt < 60; ++attempt)
    {
        float up = 0.0f, down = 0.0f;
        inverter.lookup (range, up);
        inverter.lookup (-range, down);
        if (std::max (up, down) < 0.001f * inverterGain)
            break;
        range *= 1.2f;
    }
    // The level is searched within +-4, so feedback moves the inverter's input by at most 4 b.
    // With that added, the inverter is still 1.5 ranges out at either end of the table, where
    // holding the end value is a good continuation.
    closedRange = 1.5 * range + 4.0 * b;
    closedStep = 2.0 * closedRange / (closedPoints - 1);
    closedInverseStep = 1.0 / closedStep;
    // Eight slices span seven steps, so the last one lies exactly at the largest shift.
    closedShiftStep = transfer.getMaxShift() / 7.0f;

    closedOutput.assign (closedPoints * closedSlices, 0.0f);
    closedInverter.assign (closedPoints * closedSlices, 0.0f);
    closedIntegral.assign (closedPoints * closedSlices, 0.0);
    for (int j = 0; j < closedSlices; ++j)
    {
        const float shift = static_cast<float> (j) * closedShiftStep;
        for (int i = 0; i < closedPoints; ++i)
        {
            const float w = static_cast<float> (i * closedStep - closedRange);
            auto g = [&] (double level)
            {
                float unused = 0.0f;
                const float drive = inverter.lookup (w - b * static_cast<float> (level), unused);
                return static_cast<double> (transfer.lookup (drive, shift, unused)) - level;
            };
            // Where both curves rise, a higher level lowers the drive, so g falls and has a single
            // root, as the search expects: positive at the low end.
            const double level = solveBracketed (g, -4.0, 4.0, 1e-7);
            const auto at = static_cast<std::size_t> (j * closedPoints + i);
            float unused = 0.0f;
            closedOutput[at] = static_cast<float> (level);
            closedInverter[at] = inverter.lookup (w - b * static_cast<float> (level), unused);
            // The trapezoid rule is the integral of the straight lines closedValue reads between
            // points, so value and antiderivative describe the same curve.
            closedIntegral[at] = i == 0 ? 0.0
                                        : closedIntegral[at - 1] +
                                              0.5 * closedStep * (static_cast<double> (closedOutput[at - 1]) + level);
        }
    }
}

// Picks the two neighbouring slices and the weight of the upper one: with a step of 2 V, a shift
// of 5 V gives 2.5, slices 2 and 3 in equal parts. The top is held just under 7 so that lower + 1
// stays a valid slice; a NaN lands on slice 0.
PushPullStage::SliceBlend PushPullStage::sliceFor (float shift) const noexcept
{
    const float s = closedShiftStep > 0.0f ? shift / closedShiftStep : 0.0f;
    if (s > 6.999f)
        return { 6, 6.999f - 6.0f };
    if (!(s >= 0.0f))
        return { 0, 0.0f };
    const auto lower = static_cast<std::size_t> (s);
    return { lower, s - static_cast<float> (lower) };
}

double PushPullStage::closedValue (std::size_t slice, double x) const noexcept
{
    const float* l = closedOutput.data() + slice * closedPoints;
    const double u = (x + closedRange) * closedInverseStep;
    if (!(u >= 0.0))
        return l[0];
    // The last interval starts at point 8190, so i + 1 never passes the end of the slice.
    std::size_t i = 8190;
    float fraction = 0.999999f;
    if (!(u > 8190.999999))
    {
        i = static_cast<std::size_t> (u);
        fraction = static_cast<float> (u - static_cast<double> (i));
    }
    return l[i] + (l[i + 1] - l[i]) * fraction;
}

double PushPullStage::closedAntiderivative (std::size_t slice, double x) const noexcept
{
    const float* l = closedOutput.data() + slice * closedPoints;
    const double* a = closedIntegral.data() + slice * closedPoints;
    const double u = (x + closedRange) * closedInverseStep;
    // Beyond the table the curve is held at its end values, so the antiderivative goes on as a
    // straight line with that slope. It is 0 at -closedRange, where the integration began.
    if (u <= 0.0)
        return l[0] * (x + closedRange);
    if (u >= closedPoints - 1)
        return a[closedPoints - 1] + l[closedPoints - 1] * (x - closedRange);
    const auto i = static_cast<std::size_t> (u);
    const double f = u - static_cast<double> (i);
    return a[i] + (l[i] + 0.5 * (static_cast<double> (l[i + 1]) - l[i]) * f) * f * closedStep;
}

// Averages the closed-loop curve between the last input and this one, as the difference of its
// antiderivative over the step, which reduces aliasing. The input is divided by the supply factor
// and the result multiplied by it, so a sagging supply lowers the ceiling but not the small-signal
// gain.
float PushPullStage::closedLoopOutput (float x, float t) noexcept
{
    const auto blend = sliceFor (biasShift);
    const double h = static_cast<double> (x / t);
    double y = 0.0;
    // For a tiny step the quotient would be mostly rounding error, so the curve is read at the
    // midpoint instead.
    if (std::abs (h - previousClosedInput) > 1e-6)
    {
        // The antiderivatives at the previous input were taken last sample: reused while the slices stay.
        const bool known = previousIntegralSlice == blend.lower;
        const double lowerBefore =
            known ? previousIntegrals[0] : closedAntiderivative (blend.lower, previousClosedInput);
        const double upperBefore =
            known ? previousIntegrals[1] : closedAntiderivative (blend.lower + 1, previousClosedInput);
        previousIntegrals = { closedAntiderivative (blend.lower, h), closedAntiderivative (blend.lower + 1, h) };
        previousIntegralSlice = blend.lower;
        const double lower = previousIntegrals[0] - lowerBefore;
        const double upper = previousIntegrals[1] - upperBefore;
        y = (lower + blend.fraction * (upper - lower)) / (h - previousClosedInput);
    }
    else
    {
        const double middle = (previousClosedInput + h) / 2.0;
        const double lower = closedValue (blend.lower, middle);
        y = lower + blend.fraction * (closedValue (blend.lower + 1, middle) - lower);
        // No antiderivatives were taken at h here, so the stored pair no longer belongs to
        // previousClosedInput and the next sample has to compute its own.
        previousIntegralSlice = noSlice;
    }
    previousClosedInput = h;

    // The inverter output at h, read like the closed-loop table, moves the bias.
    auto inverterAt = [&] (std::size_t slice)
    {
        const float* p = closedInverter.data() + slice * closedPoints;
        const double u =
            std::clamp ((h + closedRange) * closedInverseStep, 0.0, static_cast<double> (closedPoints - 1) - 1e-6);
        const auto i = static_cast<std::size_t> (u);
        return p[i] + (p[i + 1] - p[i]) * static_cast<float> (u - static_cast<double> (i));
    };
    const float lowerP = inverterAt (blend.lower);
    updateBiasShift (lowerP + blend.fraction * (inverterAt (blend.lower + 1) - lowerP));
    return static_cast<float> (y) * t;
}

// Solves the feedback loop per sample with two Newton steps from the last output. The supply
// factor cancels in the derivative, since it divides the drive and multiplies the output, which
// leaves 1 + c * tSlope * dSlope.
float PushPullStage::tubeOutput (float x, float t) noexcept
{
    float biasInput = 0.0f;
    float y = 0.0f;
    if (feedback > 0.0f)
    {
        const float c = feedback * biasVolts / inverterGain;
        y = previousOutput;
        for (int step = 0; step < 2; ++step)
        {
            float dSlope = 0.0f, tSlope = 0.0f;
            const float d = invert (x - c * y, dSlope);
            const float out = transfer.lookup (d / t, biasShift, tSlope);
            y -= (y - out * t) / (1.0f + c * tSlope * dSlope);
        }
        float unused = 0.0f;
        biasInput = invert (x - c * y, unused) / t;
    }
    else
    {
        float unused = 0.0f;
        biasInput = invert (x, unused) / t;
        y = transfer.lookup (biasInput, biasShift, unused) * t;
    }
    previousOutput = y;
    updateBiasShift (biasInput);
    return y;
}

// Here y, and with it previousOutput, is relative to the sagged supply, unlike in tubeOutput,
// where previousOutput already includes t.
float PushPullStage::saturateWithFeedback (float x, float t) noexcept
{
    float y = previousOutput;
    for (int step = 0; step < 2; ++step)
    {
        const float l = x - y * feedback * t * fullSwing;
        const float o = std::tanh (crossover (l) / (t * fullSwing));
        float slopeTerm = 1.0f - o * o;
        if (crossoverWidth > 0.0f)
        {
            // This is the derivative of crossover, 1 - sech^2 = tanh^2, which is near 0 in the
            // dead zone.
            const float th = std::tanh (l / crossoverWidth);
            slopeTerm *= th * th;
        }
        y -= (y - o) / (1.0f + feedback * slopeTerm);
    }
    // The tanh curve stays within +-1, but two Newton steps may overshoot it, so the result is
    // limited before it seeds the next sample.
    if (y < -1.0f)
    {
        previousOutput = -1.0f;
        return -t;
    }
    if (y > 1.0f)
    {
        previousOutput = 1.0f;
        return t;
    }
    previousOutput = y;
    return y * t;
}

float PushPullStage::crossover (float x) const noexcept
{
    // Small inputs almost vanish and large ones lose the width: at a width of 2, 0.2 becomes about
    // 0.0007 and 10 becomes about 8.
    return crossoverWidth > 0.0f ? x - crossoverWidth * std::tanh (x / crossoverWidth) : x;
}

// With fixed bias, half the drive beyond the bias voltage charges the envelope: 36 V against 30 V
// feeds it 3 V. With cathode bias the shift follows the filtered change in cathode current. Both
// are capped at the largest shift the slices cover.
void PushPullStage::updateBiasShift (float p) noexcept
{
    const float maxShift = transfer.getMaxShift();
    if (!cathodeBias)
    {
        biasShift =
            std::min (gridBiasEnvelope.processSample (std::max (std::abs (p) - biasVolts, 0.0f) * 0.5f), maxShift);
        return;
    }
    const float v = cathodeBiasFilter.processSample (transfer.cathodeCurrentChange (p, biasShift) * cathodeScale);
    biasShift = std::min (std::max (v, 0.0f), maxShift);
}

float PushPullStage::processSample (float input) noexcept
{
    float x = input * inputScale;
    x = presence.processSample (x);
    x = resonance.processSample (x);

    const float t = std::max (1.0f - sagAmount * sagValue, minimumSagFactor);
    float y = 0.0f;
    if (inverterPresent)
        y = closedLoopOutput (x, t);
    else if (tubeModel)
        y = tubeOutput (x, t);
    else if (feedback > 0.0f)
        y = saturateWithFeedback (x, t);
    else
        y = t * std::tanh (crossover (x) / (fullSwing * t));

    // The envelope is fed before the transformer filters, so it follows the tubes' output and not
    // the band-limited signal.
    sagValue = sagEnvelope.processSample (std::abs (y));
    y = transformerHighPass.processSample (y);
    return transformerLowPass.processSample (y);
}

void PushPullStage::process (std::span<float> samples) noexcept
{
    for (auto& sample : samples)
        sample = processSample (sample);
}

// A result of 1 means the bias voltage, or the full swing without a tube model, is just reached.
// Feedback is counted as a plain gain reduction of 1 + feedback; shelves and sag are left out.
float PushPullStage::driveFor (float level) const noexcept
{
    if (inverterPresent)
    {
        float unused = 0.0f;
        return std::abs (inverter.lookup (level * inputScale, unused)) / ((1.0f + feedback) * biasVolts);
    }
    const float reference = tubeModel ? biasVolts : fullSwing;
    return std::abs (level) * inputScale / ((1.0f + feedback) * reference);
}
} // namespace nq::dsp::nonlinear
