#pragma once

#include <string>

namespace nq::plugins::ui
{

/**
    Starts the desktop's opener (xdg-open) on one argument, passed as one argument and never
    through a shell, and returns whether it started. Openers started earlier are reaped without
    waiting, so that no thread outlives an unloaded plug-in. Message thread.
*/
bool openWithDesktop (const std::string& argument);

} // namespace nq::plugins::ui
