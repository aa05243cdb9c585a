#pragma once

#include "nq/dsp/circuit/Topology.h"

#include <cstdint>
#include <span>
#include <vector>

namespace nq::ampsim
{
/**
    An LFO's control circuit compiled into its steady cycle: one period of its output over phase for
    each of a grid of Speed positions (period and waveform from the simulator itself), played by a
    phase accumulator that interpolates between table points and between grid positions (over the
    speed pot's taper, whose resistance the period follows nearly in proportion), so that a Speed
    glide turns the ramp's slope at once as the circuit does.

    Which way the circuit leaves its operating point is up to its first few samples, so the engine runs
    the circuit itself from there and hands over (takeOver) once the output has left it: the
    comparator is then on its rail and the ramp is the one every later cycle runs.
    build runs on the message thread (simulates and allocates); the rest runs on the audio thread and
    neither allocates nor locks.
*/
class ControlCycleTable
{
public:
    static constexpr int speedPositions = 17; // 0, 1/16 ... 1
    static constexpr int points = 2048; // per period

    /** Simulates the circuit as the engine solves it, stepping at `rate`, its speed pot on control
        `speedControl` (-1: it has none) and tabulates it; each call of next steps `stepsPerCall`
        times. Slow positions whose cycle would cost too long to simulate take their period from the
        ramp's slope there. False when no steady cycle turns up in time (the engine then keeps
        running the circuit); the speed is then 1. Allocates. */
    bool build (const dsp::circuit::Topology& circuit, double rate, int stepsPerCall, int speedControl);

    bool isReady() const noexcept { return ready; }

    /** Where the speed pot stands, 0 to 1 (clamped, not a number 1). */
    void setSpeed (double position) noexcept;

    /** Given the circuit's output sample by sample as the engine runs it from its operating point:
        true once the output has left it, and the table plays on from that voltage on the ramp it
        left on. */
    bool takeOver (double volts) noexcept;

    /** The output stepsPerCall circuit steps on. */
    double next() noexcept
    {
        phase += increment;
        if (phase >= 1.0)
            phase -= 1.0;
        return valueAt (phase);
    }

    /** next over a run of samples, into `out`: the same values, four at a time where the processor
        has AVX2. */
    void next (std::span<double> out) noexcept;

    /** The period at the present speed, in seconds. */
    double getPeriodSeconds() const noexcept { return periodSteps / rate; }

    /** Steps spent simulating the circuit in the last build, and the grid positions whose cycle was
        simulated (the rest, the slowest, take theirs from the ramp's slope). */
    std::int64_t getBuildSteps() const noexcept { return buildSteps; }
    int getSimulatedPositions() const noexcept { return simulated; }

private:
    double valueAt (double at) const noexcept { return valueAt (at, rowA, rowB, blend); }
    static double valueAt (double at, const float* rowA, const float* rowB, double blend) noexcept
    {
        const double x = at * points;
        const auto i = static_cast<std::size_t> (x);
        const double f = x - static_cast<double> (i);
        const double a = rowA[i] + f * (rowA[i + 1] - rowA[i]);
        const double b = rowB[i] + f * (rowB[i + 1] - rowB[i]);
        return a + blend * (b - a);
    }
    std::vector<float> table; // rows of points + 1 (the last repeats the first)
    std::vector<double> logPeriods; // steps
    std::vector<double> fractions; // of the speed pot's track at each grid position
    std::vector<int> peaks, troughs; // each row's highest and lowest point
    int rows = 0;
    std::int32_t taper = dsp::circuit::linearTaper;
    double rate = 1.0, steps = 1.0, rest = 0.0;
    bool ready = false;
    std::int64_t buildSteps = 0;
    int simulated = 0;

    const float* rowA = nullptr;
    const float* rowB = nullptr;
    int nearestRow = 0;
    double blend = 0.0, increment = 0.0, phase = 0.0, periodSteps = 1.0;
};
} // namespace nq::ampsim
