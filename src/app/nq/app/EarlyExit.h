#pragma once

#include <optional>
#include <string>
#include <vector>

namespace nq::app
{
/** The lines `--help` prints: how the program is started, then the headless modes' own usage
    lines as they print them. */
std::vector<std::string> usageLines();

/** What the command line decides before the framework starts anything (no log, no crash
    handler, no window): `--help` prints the usage and gives 0; a normal start without a display
    (`display` null or empty) prints one line saying so and gives 1. Nothing when the program
    starts as usual: the headless modes and the engine's scan worker need no display. */
std::optional<int> exitBeforeStart (const std::vector<std::string>& arguments, const char* display);
} // namespace nq::app
