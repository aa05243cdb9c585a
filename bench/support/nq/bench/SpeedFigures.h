#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace nq::bench
{
/** A render's speed: x real time by the thread's CPU time and by the wall clock. */
struct SpeedFigure
{
    double cpu = 0.0, wall = 0.0;
};

/** The median of each of the two over the runs (at least one). */
inline SpeedFigure medianOf (const std::vector<SpeedFigure>& runs)
{
    std::vector<double> cpu, wall;
    for (const auto& f : runs)
    {
        cpu.push_back (f.cpu);
        wall.push_back (f.wall);
    }
    std::sort (cpu.begin(), cpu.end());
    std::sort (wall.begin(), wall.end());
    return { cpu[cpu.size() / 2], wall[wall.size() / 2] };
}

struct NamedSpeed
{
    std::string name;
    SpeedFigure figure;
};

/** Prints the rows as a table, slowest first. */
inline void printSlowestFirst (std::vector<NamedSpeed> rows, const char* heading)
{
    std::sort (rows.begin(), rows.end(),
               [] (const NamedSpeed& a, const NamedSpeed& b) { return a.figure.cpu < b.figure.cpu; });
    std::printf ("%-28s %10s %10s\n", heading, "x (CPU)", "x (wall)");
    for (const auto& r : rows)
        std::printf ("%-28s %10.1f %10.1f\n", r.name.c_str(), r.figure.cpu, r.figure.wall);
}
} // namespace nq::bench
