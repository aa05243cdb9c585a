#pragma once

#include "nq/piano/board/BoardData.h"
#include "nq/piano/board/ScaleDesign.h"

#include <array>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace nq::piano::tools
{
using Point = BoardData::ViewPoint;

/** The soundboard as a simply supported orthotropic plate over its bounding box. */
struct Plate
{
    double x0, y0, a, b; // the bounding box of the outline
    double massPerArea, dx, dy;

    double shape (int m, int n, Point p) const
    {
        const double norm = 1.0 / std::sqrt (massPerArea * a * b / 4.0); // mass-normalised
        return norm * std::sin (m * std::numbers::pi * (p.x - x0) / a) *
               std::sin (n * std::numbers::pi * (p.y - y0) / b);
    }

    double frequency (int m, int n) const
    {
        // Simply supported orthotropic plate, with Huber's torsion rigidity sqrt(Dx Dy).
        const double km = m / a, kn = n / b;
        const double h = std::sqrt (dx * dy);
        return std::numbers::pi / 2.0 *
               std::sqrt ((dx * std::pow (km, 4) + 2.0 * h * km * km * kn * kn + dy * std::pow (kn, 4)) / massPerArea);
    }
};

/** Where a model's strings, bridges, ports, knocks, outline and frame bars lie, in metres. */
struct Geometry
{
    std::array<NoteParameters, 88> notes;
    std::array<Point, 88> keyStart, keyPosition;
    int lastWoundKey = 0;
    std::array<int, 12> portKeys {};
    std::array<Point, 4> knockPoints {};
    std::vector<Point> outline;
    std::vector<float> frameBars;
    Plate plate {};
};

Geometry buildGeometry (ModelKind model);

/** The plate's (m, n) modes in rising frequency, the first count of them. */
std::vector<std::pair<int, int>> plateModes (const Plate& plate, std::size_t count);
} // namespace nq::piano::tools
