/*
 * Runs a stereo block in place through one of two modelled power stages, or leaves it untouched in
 * other modes. The constructor does the slow work: mode 1 solves a transistor circuit into a
 * transfer table and its running integral, mode 2 sets up a tube stage per channel and calibrates
 * its gain. It then resets the channels and times the result with a test signal. After that,
 * process only glides the drive, reads the table or steps the tube stage, applies make-up gain and
 * publishes the block's peak.
 */
#include "nq/wave/engine/OutputStage.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace nq::wave::engine
{
namespace
{
constexpr int tableSize = 8193;
// 8193 points this far apart cover -1.5 to 1.5, which puts zero exactly on entry 4096.
constexpr double step = 3.0 / 8192.0;

/** Current through a device and its emitter resistor for a drive voltage, by bisection. */
double deviceCurrent (const circuit::TransistorType& type, double re, double v) noexcept
{
    const auto law = [&type] (double drive)
    {
        // The exponent is capped at 60 so that a large drive cannot overflow the exponential.
        if (type.device == 0)
            return type.saturationAmps * (std::exp (std::min (drive / (0.025852 * type.emission), 60.0)) - 1.0);
        const double z = (drive - type.thresholdVolts) / 0.05;
        // A smooth knee around the threshold: far below it the value fades to zero, far above it
        // equals z. Past 30 the two agree closely, and skipping exp avoids overflow.
        const double sp = z > 30.0 ? z : std::log1p (std::exp (z));
        const double u = 0.05 * sp;
        return type.transconductance / 2.0 * u * u;
    };
    const double f = law (v);
    if (v <= 0.0 || f <= 0.0)
        return std::max (f, 0.0);
    // The current i solves i = law (v - i re). The right side falls as i rises, so there is one
    // crossing, and the resistor can only lower the current below f, which bounds the search.
    double low = 0.0, high = std::min (v / re, f);
    for (int i = 0; i < 30; ++i)
    {
        const double mid = 0.5 * (low + high);
        (mid < law (v - mid * re) ? low : high) = mid;
    }
    return 0.5 * (low + high);
}
} // namespace

OutputStage::OutputStage (double rate, const OutputStageSpec& s) : spec (s), sampleRate (rate)
{
    for (auto& c : channels)
        c.sampleRate = rate;
    // One-pole glide with a 10 ms time constant: at 48000 Hz the coefficient is about 0.00208 per
    // sample.
    driveCoefficient = static_cast<float> (1.0 - std::exp (-1.0 / (0.01 * rate)));
    if (spec.mode == 1)
    {
        const int t = std::clamp (spec.transistorType, 0, 2);
        buildTransistor (circuit::resolved (spec.transistor, t),
                         circuit::transistorTypes()[static_cast<std::size_t> (t)]);
    }
    else if (spec.mode == 2)
    {
        const int t = std::clamp (spec.tubeType, 0, 4);
        buildTube (circuit::resolved (spec.tube, t), circuit::tubeTypes()[static_cast<std::size_t> (t)]);
    }
    // Must follow the builders, because each channel's stored integral is read from the finished
    // table.
    reset();
    if (spec.mode == 1 || spec.mode == 2)
        measure();
}

// Works in two passes: first the output for each input without feedback, then the same curve with
// the feedback loop closed around it. Both are found by bisection, so nothing iterates while audio
// runs.
void OutputStage::buildTransistor (const circuit::TransistorStageComponents& c, const circuit::TransistorType& type)
{
    const double rail = c.rail;
    std::vector<double> openLoop (4097);
    for (std::size_t j = 0; j < openLoop.size(); ++j)
    {
        const double vin = std::clamp (-rail + static_cast<double> (j) * (2.0 * rail / 4096.0), -rail, rail);
        double low = -rail, high = rail;
        for (int i = 0; i < 34; ++i)
        {
            const double out = 0.5 * (low + high);
            const double upper = deviceCurrent (type, c.re, vin + c.bias / 2.0 - out);
            // The two devices see mirrored drives, each with half the bias. Upper minus lower
            // current must equal the load's current; that balance falls as the output rises, so
            // its sign tells which half holds the answer.
            const double lower = deviceCurrent (type, c.re, out - vin + c.bias / 2.0);
            ((upper - lower) - out / c.rl > 0.0 ? low : high) = out;
        }
        openLoop[j] = 0.5 * (low + high);
    }
    const auto readOpen = [&] (double v)
    {
        const double p = (v + rail) / (2.0 * rail / 4096.0);
        // Stopping at 4095 keeps entry i + 1 inside the 4097 points, even for an input at the
        // positive rail.
        const auto i = static_cast<std::size_t> (std::clamp (std::floor (p), 0.0, 4095.0));
        const double f = p - static_cast<double> (i);
        return openLoop[i] + f * (openLoop[i + 1] - openLoop[i]);
    };

    // Feedback in dB as a factor: 20 dB gives g = 10, so the error u - y is added nine times over.
    // At 0 dB or less g is 1 and the open-loop curve is used as it stands.
    const double g = std::pow (10.0, std::max (c.nfb, 0.0) / 20.0);
    transferTable.assign (tableSize, 0.0f);
    for (std::size_t j = 0; j < tableSize; ++j)
    {
        const double u = rail * (-1.5 + static_cast<double> (j) * step);
        double low = -rail, high = rail;
        for (int i = 0; i < 40; ++i)
        {
            const double y = 0.5 * (low + high);
            const double input = std::clamp (u + (u - y) * (g - 1.0), -rail, rail);
            (y < readOpen (input) ? low : high) = y;
        }
        transferTable[j] = static_cast<float> (0.5 * (low + high) / rail);
    }
    // Removes any offset, so that zero input gives exactly zero output.
    const float middle = transferTable[4096];
    for (auto& v : transferTable)
        v -= middle;
    // Trapezoids integrate the linearly interpolated curve exactly, so tableIntegral can continue
    // from any entry without a jump.
    transferIntegral.assign (tableSize, 0.0);
    for (std::size_t j = 1; j < tableSize; ++j)
        transferIntegral[j] =
            transferIntegral[j - 1] + (static_cast<double> (transferTable[j - 1]) + transferTable[j]) * step / 2.0;
    tableStep = step;
    // At unity drive a full-scale sample reaches a quarter of the rail, and the output gain of 4
    // undoes that.
    inputGain = 0.25f;
    outputGain = 4.0f;
    // The corner is held between 1 Hz and 0.49 of the sample rate, where the tangent stays
    // positive and finite.
    const double t = std::tan (std::numbers::pi * std::min (0.49 * sampleRate, std::max (c.clow, 1.0)) / sampleRate);
    for (auto& ch : channels)
    {
        ch.highPass = 1;
        ch.couplingCoefficient = static_cast<float> (t / (1.0 + t));
        ch.couplingState = 0.0f;
    }
}

void OutputStage::buildTube (const circuit::TubeStageComponents& c, const circuit::TubeType& type)
{
    dsp::nonlinear::PushPullDesign d;
    d.driverGain = 20.0;
    d.supplyVolts = c.bplus;
    d.fullSwingVolts = 40.0;
    d.crossoverVolts = 1.0;
    d.sagAmount = c.sag;
    d.sagAttackMs = 5.0;
    d.sagReleaseMs = 150.0;
    d.presenceHz = 3000.0;
    d.presenceMaxDb = 8.0;
    d.resonanceHz = 90.0;
    d.resonanceMaxDb = 6.0;
    d.transformerLowHz = c.tlow;
    d.transformerHighHz = c.thigh;
    d.feedbackDb = c.nfb;
    d.tubeModel = true;
    d.powerStage.tube = { type.mu, type.ex, type.kg1, type.kg2, type.kp, type.kvb };
    d.powerStage.topology = 0;
    d.powerStage.tubesPerSide = 1;
    d.powerStage.plateVolts = c.bplus;
    d.powerStage.screenVolts = c.bplus - 10.0;
    d.powerStage.biasVolts = 45.0;
    d.powerStage.idleAmps = c.idle;
    d.powerStage.cathodeBias = false;
    d.powerStage.plateLoadOhms = c.raa;
    d.powerStage.gridLimitVolts = 3.0;
    d.powerStage.tubes.clear();
    d.biasReleaseMs = 60.0;
    d.cathodeBiasMs = 250.0;
    d.hasPhaseInverter = true;
    d.phaseInverter = { 300.0, 100000.0, 0.0, 1000.0, 47000.0, 220000.0 };
    d.inverterTube = { 100.0, 1.4, 1060.0, 600.0, 300.0, 1.6e-12, 1.7e-12, false, 0.0 };

    auto& stage = channels[0].stage;
    stage.prepare (sampleRate, d);
    stage.setPresence (0.0f);
    stage.setResonance (0.0f);

    // Finds the small-signal gain with a quiet 1 kHz sine: the first 50 ms let the stage settle,
    // the next 20 ms are compared by energy.
    const float scale = stage.driveFor (1.0f);
    const double amplitude = scale < 1.0e-6f ? 20000.0 : 0.02 / scale;
    const int settle = static_cast<int> (0.05 * sampleRate);
    const int total = settle + static_cast<int> (0.02 * sampleRate);
    double inEnergy = 0.0, outEnergy = 0.0;
    for (int n = 0; n < total; ++n)
    {
        const auto x = static_cast<float> (amplitude * std::sin (2.0 * std::numbers::pi * 1000.0 * n / sampleRate));
        const float y = stage.processSample (x);
        if (n >= settle)
        {
            inEnergy += static_cast<double> (x) * x;
            outEnergy += static_cast<double> (y) * y;
        }
    }
    const double gain = std::sqrt (outEnergy / std::max (inEnergy, 1.0e-30));
    // Scales the input so that small signals leave the stage at a quarter of their size, matching
    // the output gain of 4. A gain too small to divide by, or no measured samples, falls back to
    // the value for a gain of 1e-9.
    inputGain = total > settle && gain >= 1.0e-9 ? static_cast<float> (0.25 / gain) : 2.5e8f;
    outputGain = 4.0f;
    // Clears the test tone before the copy, so both channels start from the same settled design
    // and no leftover signal.
    stage.reset();
    channels[1].stage = stage;
}

void OutputStage::setDriveDb (float dB) noexcept
{
    // Only the target changes here; process glides towards it. 20 dB gives a factor of 10.
    driveTarget = std::pow (10.0f, std::clamp (dB, 0.0f, 48.0f) / 20.0f);
}

double OutputStage::tableValue (double x) const noexcept
{
    if (transferTable.empty())
        return 0.0;
    const double p = (std::clamp (x, -1.5, 1.5) + 1.5) / tableStep;
    // At x = 1.5, p is 8192; the limit gives entry 8191 with a fraction of 1, which reads the last
    // point without passing the end.
    const auto i = static_cast<std::size_t> (std::min (std::floor (p), 8191.0));
    const double f = p - static_cast<double> (i);
    return transferTable[i] + f * (static_cast<double> (transferTable[i + 1]) - transferTable[i]);
}

double OutputStage::tableIntegral (double x) const noexcept
{
    if (transferTable.empty())
        return 0.0;
    const double xc = std::clamp (x, -1.5, 1.5);
    const double p = (xc + 1.5) / tableStep;
    const auto i = static_cast<std::size_t> (std::min (std::floor (p), 8191.0));
    const double phi = p - static_cast<double> (i);
    const double ti = transferTable[i], tn = transferTable[i + 1];
    // Full cells from the running sum, then the part of the cell up to x. Beyond the table the
    // curve holds its end value, so the integral goes on as a straight line, in step with
    // tableValue's clamp.
    return transferIntegral[i] + tableStep * phi * (ti + 0.5 * (tn - ti) * phi) +
           (x - xc) *
               (x > 0.0 ? static_cast<double> (transferTable.back()) : static_cast<double> (transferTable.front()));
}

float OutputStage::processTransistor (Channel& ch, float x) const noexcept
{
    const double u = x;
    const double integral = tableIntegral (u);
    // Outputs the curve's mean between the previous and present input, which reduces aliasing.
    // When the two nearly coincide the quotient would lose its precision, so the curve is read at
    // their midpoint instead.
    const double y = std::abs (u - ch.lastInput) > 1.0e-6 ? (integral - ch.lastIntegral) / (u - ch.lastInput)
                                                          : tableValue ((u + ch.lastInput) / 2.0);
    ch.lastInput = u;
    ch.lastIntegral = integral;
    return static_cast<float> (y);
}

void OutputStage::process (std::span<float> left, std::span<float> right) noexcept
{
    if (spec.mode != 1 && spec.mode != 2)
        return;
    const std::size_t n = std::min (left.size(), right.size());
    float peak = 0.0f;
    // Once the drive has settled the make-up gain repeats: its cube root is taken only when the drive moves.
    float rootOf = drive, post = outputGain / std::cbrt (drive);
    for (std::size_t i = 0; i < n; ++i)
    {
        drive += (driveTarget - drive) * driveCoefficient;
        if (drive != rootOf)
        {
            rootOf = drive;
            // Make-up gain offsets only part of the drive: at a drive of 8 the input rises
            // eightfold and the make-up halves, from 4 to 2.
            post = outputGain / std::cbrt (drive);
        }
        for (std::size_t c = 0; c < 2; ++c)
        {
            float& sample = c == 0 ? left[i] : right[i];
            auto& ch = channels[c];
            float y;
            if (spec.mode == 2)
                y = ch.stage.processSample (drive * inputGain * sample);
            else
            {
                const float s = ch.couplingState, g = ch.couplingCoefficient;
                const float w = s + g * (sample - s);
                // Trapezoidal one-pole: w is the low-passed sample, and the state moves by twice
                // its step. Subtracting w from the sample leaves the high-passed signal.
                ch.couplingState = w + g * (sample - s);
                y = processTransistor (ch, (ch.highPass != 0 ? sample - w : w) * drive * inputGain);
            }
            // Taken before the make-up gain, so it shows how hard the stage itself is working.
            peak = std::max (peak, std::abs (y));
            sample = post * y;
        }
    }
    load.exchange (peak);
}

void OutputStage::reset() noexcept
{
    for (auto& c : channels)
    {
        c.couplingState = 0.0f;
        c.lastInput = 0.0;
        // Has to match lastInput, or the first difference quotient after a reset would be wrong.
        c.lastIntegral = tableIntegral (0.0);
        if (spec.mode == 2)
            c.stage.reset();
    }
    load.exchange (0.0f);
}

void OutputStage::measure()
{
    // About 18 dB, set on both so that no glide runs during the timing.
    driveTarget = drive = 7.943282f;
    std::array<float, 64> l {}, r {};
    const auto start = std::chrono::steady_clock::now();
    for (int block = 0; block < 4800; block += 64)
    {
        for (int j = 0; j < 64; ++j)
        {
            const double n = block + j;
            l[static_cast<std::size_t> (j)] =
                static_cast<float> (0.7 * std::sin (2.0 * std::numbers::pi * 110.0 * n / sampleRate));
            r[static_cast<std::size_t> (j)] =
                static_cast<float> (0.7 * std::sin (1.5 * 2.0 * std::numbers::pi * 110.0 * n / sampleRate));
        }
        const auto count = static_cast<std::size_t> (std::min (64, 4800 - block));
        process (std::span (l).first (count), std::span (r).first (count));
    }
    nanosecondsPerSample =
        std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count() / 4800.0;
    // Puts the drive back to unity and clears what the test signal left in the channels and the
    // load reading.
    driveTarget = drive = 1.0f;
    reset();
}
} // namespace nq::wave::engine
