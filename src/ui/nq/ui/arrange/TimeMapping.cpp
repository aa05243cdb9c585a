#include "nq/ui/arrange/TimeMapping.h"

#include <algorithm>
#include <cmath>

namespace nq::ui
{
TimeMapping TimeMapping::spanning (double startSeconds, double lengthSeconds, int width) noexcept
{
    return { std::max (width, 1) / lengthSeconds, startSeconds };
}

int TimeMapping::secondsToX (double seconds) const noexcept
{
    const auto x = secondsToExactX (seconds);
    // A time taken from an x carries rounding noise from the division and the start's
    // subtraction (x 6 may come back as 5.9999999); truncating that would move every mouse
    // edit one pixel left, so a millionth of a pixel from a whole x counts as that x.
    const auto nearest = std::round (x);
    return static_cast<int> (std::abs (x - nearest) < 1.0e-6 ? nearest : std::trunc (x));
}

double TimeMapping::secondsToExactX (double seconds) const noexcept
{
    return (seconds - startSeconds) * pixelsPerSecond;
}

double TimeMapping::xToSeconds (double x) const noexcept { return x / pixelsPerSecond + startSeconds; }

double TimeMapping::secondsForPixels (double pixels) const noexcept { return pixels / pixelsPerSecond; }
} // namespace nq::ui
