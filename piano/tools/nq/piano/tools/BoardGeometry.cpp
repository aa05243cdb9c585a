#include "nq/piano/tools/BoardGeometry.h"

#include "nq/piano/tools/BoardPhysics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::piano::tools
{
using std::numbers::pi;

Geometry buildGeometry (ModelKind model)
{
    Geometry g;
    const auto& design = scaleDesign (model);
    for (int k = 0; k < 88; ++k)
    {
        g.notes[(std::size_t)k] = computeNote (design, k + 21, 440.0);
        if (g.notes[(std::size_t)k].wound)
            g.lastWoundKey = k;
    }

    // Strings start at the keyboard line; the treble runs straight back, the overstrung bass at 20 degrees.
    const double bassAngle = 20.0 * pi / 180.0;
    double maxX = 0.0, maxY = 0.0;
    for (std::size_t k = 0; k < 88; ++k)
    {
        const double x = 0.12 + 1.22 * (double)k / 87.0;
        const double length = g.notes[k].length;
        const bool bass = (int)k <= g.lastWoundKey;
        const double dirX = bass ? std::sin (bassAngle) : 0.0, dirY = bass ? std::cos (bassAngle) : 1.0;
        g.keyStart[k] = { (float)x, 0.0f };
        g.keyPosition[k] = { (float)(x + length * dirX), (float)(length * dirY) };
        maxX = std::max (maxX, x + length * dirX);
        maxY = std::max (maxY, length * dirY);
    }

    // The board reaches 0.15 m beyond the outermost bridge points and 0.12 m in front of the shortest strings.
    auto& p = g.plate;
    p.x0 = 0.0;
    p.y0 = -0.12;
    p.a = maxX + 0.15;
    p.b = maxY + 0.15 - p.y0;
    const double h3 = std::pow (boardThickness, 3.0);
    const double acrossModulus = spruceModulusAlong * spruceAcrossRatio;
    const double nuAcross = sprucePoisson * spruceAcrossRatio;
    p.massPerArea = spruceDensity * boardThickness;
    p.dx = spruceModulusAlong * h3 / (12.0 * (1.0 - sprucePoisson * nuAcross)); // D = E h^3 / (12 (1 - nu^2))
    p.dy = acrossModulus * h3 / (12.0 * (1.0 - sprucePoisson * nuAcross));

    // Three ports on the bass bridge, nine on the treble bridge, at evenly spaced keys.
    const int wb = g.lastWoundKey;
    g.portKeys[0] = 0;
    g.portKeys[1] = wb / 2;
    g.portKeys[2] = wb;
    for (int j = 0; j < 9; ++j)
        g.portKeys[(std::size_t)j + 3] = wb + 1 + (int)std::lround (j * (86.0 - wb) / 8.0);

    // The action knocks enter along the front of the board, below the zone centres.
    const int centres[] { 32, 54, 76, 98 };
    for (std::size_t z = 0; z < 4; ++z)
        g.knockPoints[z] = { g.keyStart[(std::size_t)centres[z] - 21].x, (float)(p.y0 + 0.06) };

    const bool upright = scaleDesign (model).upright;
    const auto x1 = (float)(p.x0 + p.a), y0 = (float)p.y0, y1 = (float)(p.y0 + p.b);
    if (upright)
        g.outline = { { 0.0f, y0 }, { x1, y0 }, { x1, y1 }, { 0.0f, y1 } };
    else
    {
        // The bent side follows the treble bridge 0.15 m behind it and the tail the bass bridge, whose
        // overstrung strings reach further across than the treble strings beside them. A point with a
        // point further across behind it would cut those strings off, so the rim passes it by.
        std::vector<Point> rim;
        const auto behindBridge = [&] (int k)
        {
            rim.push_back (
                { std::min (x1, g.keyPosition[(std::size_t)k].x + 0.15f), g.keyPosition[(std::size_t)k].y + 0.15f });
        };
        for (int k = 87; k > wb; k -= 6)
            behindBridge (k);
        for (int k = wb; k > 0; k -= 4)
            behindBridge (k);
        behindBridge (0);
        g.outline = { { 0.0f, y0 }, { x1, y0 } };
        float acrossBehind = 0.0f;
        std::vector<Point> kept;
        for (auto point = rim.rbegin(); point != rim.rend(); ++point)
            if (point->x >= acrossBehind)
            {
                kept.push_back (*point);
                acrossBehind = point->x;
            }
        g.outline.insert (g.outline.end(), kept.rbegin(), kept.rend());
        g.outline.push_back ({ 0.0f, y1 });
    }

    // Frame bars: the two sides, the long diagonal and the struts between them.
    const auto diagonal = (float)std::hypot (p.a, p.b);
    g.frameBars = { (float)p.b, (float)p.a, 0.8f * diagonal, 0.6f * (float)p.b, 0.5f * (float)p.a };
    if (!upright)
        g.frameBars.push_back (0.45f * (float)p.b);
    return g;
}

std::vector<std::pair<int, int>> plateModes (const Plate& plate, std::size_t count)
{
    std::vector<std::pair<int, int>> all;
    for (int m = 1; m <= 60; ++m)
        for (int n = 1; n <= 60; ++n)
            all.emplace_back (m, n);
    std::stable_sort (all.begin(), all.end(),
                      [&] (auto l, auto r)
                      { return plate.frequency (l.first, l.second) < plate.frequency (r.first, r.second); });
    all.resize (count);
    return all;
}
} // namespace nq::piano::tools
