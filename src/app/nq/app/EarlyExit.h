#pragma once

#include <optional>
#include <string>
#include <vector>

namespace nq::app
{
/** The lines `--help` prints: how the program is started, then the headless modes' own usage
    lines as they print them. */
std::vector<std::string> usageLines();

/** What the start finds around it: the environment's DISPLAY and HOME (null when not set), the
    account's home folder, and a way to ask whether an X server answers at a display. */
struct StartEnvironment
{
    const char* display = nullptr;
    const char* home = nullptr;
    const char* accountHome = nullptr;
    bool (*canReachDisplay) (const char*) = nullptr;
};

/** What the command line and the environment decide before the framework starts anything (no log,
    no crash handler, no window): `--help` prints the usage and gives 0. Every other start without a
    usable home folder prints one line with the reason and gives 1. A normal start without a display
    (none named, or none answering at the name) prints one line saying so and gives 1. Nothing when
    the program starts as usual: the headless modes and the engine's scan worker need no display. */
std::optional<int> exitBeforeStart (const std::vector<std::string>& arguments, const StartEnvironment& environment);
} // namespace nq::app
