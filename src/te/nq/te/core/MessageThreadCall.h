#pragma once

#include <functional>

namespace nq::te
{
/** Runs fn on the message thread and waits for it: directly when already there (or when
    there is no message manager), else posted. False when it could not be posted; fn has
    not run then. */
bool callOnMessageThread (std::function<void()> fn);
} // namespace nq::te
