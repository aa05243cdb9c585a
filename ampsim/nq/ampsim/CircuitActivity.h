#pragma once

#include <map>
#include <string>

namespace nq::ampsim
{
/** How hard each section of a circuit works right now, keyed by the section ids of its description. */
struct CircuitActivity
{
    struct Level
    {
        float level = 0.0f; // 0..1
        float drive = 0.0f; // 0..1

        bool operator== (const Level&) const = default;
    };

    std::map<std::string, Level> sections;

    bool operator== (const CircuitActivity&) const = default;
};
} // namespace nq::ampsim
