#pragma once

#include <cmath>

namespace nq::dsp::nonlinear
{
/**
    The bracketed root search of every tube solver: regula falsi with the Illinois modification on
    [lo, hi] where f(lo) > 0 >= f(hi), at most 60 iterations until the bracket is narrower than the
    tolerance; the result is the midpoint of the final bracket (or an exact or unordered hit).
*/
template <typename Function>
double findRoot (Function&& f, double lo, double hi, double fLo, double fHi, double tolerance) noexcept
{
    int side = 0;
    for (int iteration = 0; iteration < 60 && hi - lo > tolerance; ++iteration)
    {
        double x = (lo * fHi - hi * fLo) / (fHi - fLo);
        if (!(x > lo && x < hi))
            x = 0.5 * (lo + hi);
        const double fx = f (x);
        if (fx > 0.0)
        {
            if (side == 1)
                fHi *= 0.5;
            lo = x;
            fLo = fx;
            side = 1;
        }
        else if (fx < 0.0)
        {
            if (side == -1)
                fLo *= 0.5;
            hi = x;
            fHi = fx;
            side = -1;
        }
        else
        {
            return x; // exactly 0, or not a number
        }
    }
    return 0.5 * (lo + hi);
}

/** The common frame around findRoot: f(lo) <= 0 gives lo, f(hi) > 0 gives hi, otherwise the search. */
template <typename Function>
double solveBracketed (Function&& f, double lo, double hi, double tolerance) noexcept
{
    const double fLo = f (lo);
    if (!(fLo > 0.0))
        return lo;
    const double fHi = f (hi);
    if (fHi > 0.0)
        return hi;
    return findRoot (f, lo, hi, fLo, fHi, tolerance);
}
} // namespace nq::dsp::nonlinear
