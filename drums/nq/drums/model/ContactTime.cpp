/*
 * Turns a stick's mass, stiffness and contact exponent into a contact duration, and that duration
 * into a smooth low-pass level over frequency.
 */
#include "nq/drums/model/ContactTime.h"

#include <algorithm>
#include <cmath>

namespace nq::drums
{
double ContactTime::contactSeconds (const StickData& stick) noexcept
{
    const double a = std::max (1.0, stick.contactExponent);
    double x = std::max (1.0e-4, stick.mass);
    if (stick.contactStiffness >= 1.0)
        x /= stick.contactStiffness;
    return 3.0 * std::pow (x, 1.0 / (a + 1.0)) * std::pow (4.0, -(a - 1.0) / (a + 1.0));
}

double ContactTime::contactLevel (double frequency, double contactSeconds) noexcept
{
    // A contact of 1 ms puts r at 1 for 750 Hz, a level of 0.71.
    const double r = frequency * contactSeconds / 0.75;
    return 1.0 / std::sqrt (1.0 + r * r * r);
}
} // namespace nq::drums
