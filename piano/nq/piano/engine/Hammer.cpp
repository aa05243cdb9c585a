/*
 * Moves a felt hammer through one throw as a nonlinear spring with hysteresis, one sample per
 * call. strike() loads the starting state, then step() takes the string's displacement for each
 * sample, returns the force and ends the throw itself.
 */
#include "nq/piano/engine/Hammer.h"

#include <algorithm>
#include <cmath>

namespace nq::piano
{
void Hammer::strike (const HammerParameters& p, double speed, double startPosition) noexcept
{
    parameters = p;
    position = startPosition;
    velocity = speed;
    previousCompressionPower = 0.0;
    elapsed = 0.0;
    contactTime = 0.0;
    active = true;
    touched = false;
}

double Hammer::step (double stringDisplacement, double dt) noexcept
{
    if (!active)
        return 0.0;

    const double compression = position - stringDisplacement;
    double force = 0.0;

    if (compression > 0.0)
    {
        const double power = std::pow (compression, parameters.exponent);
        contactTime += dt;
        elapsed += dt;
        // The hysteresis term follows the rate of change of the power, so the felt pushes harder
        // while closing than while opening. In a fast release the sum can turn negative; the clamp
        // stops the felt from pulling the string.
        force = std::max (0.0, parameters.stiffness *
                                   (power + parameters.hysteresis * (power - previousCompressionPower) / dt));
        velocity -= dt * force / parameters.dizo;
        position += dt * velocity;
        previousCompressionPower = power;
        touched = true;
    }
    else
    {
        previousCompressionPower = 0.0;
        elapsed += dt;
        position += velocity * dt;
        if (touched && velocity < 0.0)
        {
            active = false;
            return 0.0;
        }
    }

    // A felt that never separates (a very soft, slow throw) is stopped after 50 ms.
    if (elapsed > 0.05)
        active = false;
    return force;
}
} // namespace nq::piano
