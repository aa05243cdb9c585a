#pragma once

namespace nq::test
{
/** In the test programs with 3D views the views' first-frame watch reads a clock that stands
    still: a first frame is waited for however long a busy machine takes to draw it, and a view
    fails only through a real failure. A test that wants the time-out moves the clock on itself. */
void moveFirstFrameWatchOn (double milliseconds);

/** Gives the watch the real clock back, for a child process that meets the real time-out. */
void useRealFirstFrameWatch();
} // namespace nq::test
