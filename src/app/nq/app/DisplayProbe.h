#pragma once

namespace nq::app
{
/** True when an X server answers at the named display: a connection is opened and closed again.
    libX11 is loaded at run time, as the framework loads it; without it there is no display either.
    Any thread, before the framework starts. */
bool canReachDisplay (const char* display);
} // namespace nq::app
