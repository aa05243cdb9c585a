/*
 * Evaluates and builds 128-point controller curves. CurveSet fills every index up front, so get
 * always has a curve to return, and define replaces single entries with curves interpolated from
 * sparse points.
 */
#include "nq/sfz/Curves.h"

#include "nq/sfz/Numbers.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace nq::sfz
{
float Curve::at (float value) const noexcept
{
    const float x = std::clamp (value, 0.0f, 127.0f);
    // Capping at 126 keeps i + 1 inside the table. A value of 127 gives i = 126 and frac = 1,
    // which lands exactly on the last point.
    const int i = std::min (126, static_cast<int> (x));
    const float frac = x - static_cast<float> (i);
    return points[static_cast<std::size_t> (i)] +
           frac * (points[static_cast<std::size_t> (i + 1)] - points[static_cast<std::size_t> (i)]);
}

Curve Curve::linear (float from, float to) noexcept
{
    Curve c;
    for (std::size_t i = 0; i < c.points.size(); ++i)
        c.points[i] = from + (to - from) * static_cast<float> (i) / 127.0f;
    return c;
}

CurveSet::CurveSet()
{
    curves.resize (maxIndex + 1, Curve::linear (0.0f, 1.0f));
    curves[1] = Curve::linear (-1.0f, 1.0f);
    curves[2] = Curve::linear (1.0f, 0.0f);
    curves[3] = Curve::linear (1.0f, -1.0f);
    for (std::size_t i = 0; i < 128; ++i)
    {
        const float x = static_cast<float> (i) / 127.0f;
        curves[4].points[i] = x * x;
        curves[5].points[i] = std::sqrt (x);
        curves[6].points[i] = std::sqrt (1.0f - x);
    }
}

const Curve& CurveSet::get (int index) const noexcept
{
    return curves[static_cast<std::size_t> (index >= 0 && index <= maxIndex ? index : 0)];
}

void CurveSet::define (const std::vector<Opcode>& opcodes)
{
    std::optional<int> index;
    std::array<std::optional<float>, 128> given;
    for (const auto& op : opcodes)
    {
        if (op.name == "curve_index")
        {
            // Clamping before the cast avoids overflow for huge numbers, while -1 and 256 remain
            // outside the valid range and are rejected below.
            if (const auto n = parseNumber (op.value))
                index = static_cast<int> (std::clamp (*n, -1.0, double (maxIndex + 1)));
        }
        else if (op.name.size() > 1 && op.name[0] == 'v')
        {
            const auto point = parseNumber (std::string_view (op.name).substr (1));
            const auto value = parseNumber (op.value);
            if (point && value && *point >= 0.0 && *point <= 127.0)
                given[static_cast<std::size_t> (*point)] = static_cast<float> (std::clamp (*value, -1.0e6, 1.0e6));
        }
    }
    if (!index || *index < 0 || *index > maxIndex)
        return;

    // Missing ends default to 0 and 1, so each gap has a point on both sides.
    if (!given[0])
        given[0] = 0.0f;
    if (!given[127])
        given[127] = 1.0f;
    Curve curve;
    std::size_t last = 0;
    for (std::size_t i = 1; i < 128; ++i)
    {
        if (!given[i])
            continue;
        // Fills the stretch between two given points. With v0 = 0 and v64 = 1, point 32 becomes
        // 0.5. Since i is greater than last, the divisor is never zero.
        for (std::size_t k = last; k <= i; ++k)
            curve.points[k] = *given[last] + (*given[i] - *given[last]) * static_cast<float> (k - last) /
                                                 static_cast<float> (i - last);
        last = i;
    }
    // Replaces whatever stood at this index, built-in curves included.
    curves[static_cast<std::size_t> (*index)] = curve;
}
} // namespace nq::sfz
