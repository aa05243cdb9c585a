#pragma once

#include "nq/piano/board/ScaleDesign.h"

namespace nq::piano
{
/** A felt hammer thrown at the string: a hysteretic, nonlinear spring integrated sample by sample
    against the string displacement under it, until it leaves the string or 50 ms have passed. */
class Hammer
{
public:
    /** Starts a throw from the given position (m, towards the string positive) at the given speed. */
    void strike (const HammerParameters& parameters, double speed, double position) noexcept;

    /** One sample: the felt force (N, never negative) against the string displacement. */
    double step (double stringDisplacement, double samplePeriod) noexcept;

    bool isActive() const noexcept { return active; }
    void stop() noexcept { active = false; }
    /** Seconds the felt touched the string during the last throw. */
    double getLastContactSeconds() const noexcept { return contactTime; }

private:
    HammerParameters parameters;
    double position = 0.0;
    double velocity = 0.0;
    double previousCompressionPower = 0.0;
    double elapsed = 0.0;
    double contactTime = 0.0;
    bool active = false;
    bool touched = false;
};
} // namespace nq::piano
