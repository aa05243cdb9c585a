#pragma once

#include <cstdint>
#include <span>

namespace nq::dsp::generators
{
/** Sine and cosine of a steadily turning phase, by rotation: four multiplies
    a sample instead of a sin and a cos. A rotation alone drifts (rounding
    grows or shrinks its magnitude over hours), so the phase itself is kept in
    cycles and the rotation restarts from it every resyncInterval samples:
    magnitude and frequency stay exact however long it runs, and the output
    does not depend on how the caller cuts its blocks. */
class QuadratureOscillator
{
public:
    static constexpr std::uint32_t resyncInterval = 256;

    /** Sets the step; the phase reached so far is kept. */
    void setFrequency (double hz, double sampleRate) noexcept;
    /** Jumps to a phase in cycles (any value; wrapped into 0..1). */
    void setPhase (double cycles) noexcept;
    /** Phase in cycles, 0..1. */
    double getPhase() const noexcept;

    double sine() const noexcept { return y; }
    double cosine() const noexcept { return x; }

    /** Moves one sample on. */
    void advance() noexcept
    {
        if (++steps == resyncInterval)
        {
            resync();
            return;
        }
        const double nx = x * stepCos - y * stepSin;
        y = x * stepSin + y * stepCos;
        x = nx;
    }

    /** Writes the sine of successive samples, as sine() then advance() would,
        with twice their throughput. */
    void fillSine (std::span<float> out) noexcept;

private:
    void resync() noexcept;

    double x = 1.0, y = 0.0;
    double stepCos = 1.0, stepSin = 0.0;
    double phase = 0.0; // cycles at the last restart, 0..1
    double increment = 0.0; // cycles per sample
    std::uint32_t steps = 0; // samples since the last restart
};
} // namespace nq::dsp::generators
