#pragma once

namespace nq::plugins::ui3d
{
/** True when the X display offers GLX with at least one frame-buffer configuration. The
    framework's context set-up crashes on a display without one, so the view asks first. The
    first answer loads the GL driver (a tenth of a second and more); it waits for a probe that
    is under way. */
bool displayOffersGlx();
/** Starts the probe on a thread of its own, once per process; returns at once. */
void startGlxProbe();
/** True once the probe has an answer, so that `displayOffersGlx` returns without waiting. */
bool glxProbeFinished();
} // namespace nq::plugins::ui3d
