#pragma once

namespace nq::plugins::ui3d
{
/** True when the X display offers GLX with at least one frame-buffer configuration. The
    framework's context set-up crashes on a display without one, so the view asks first. */
bool displayOffersGlx();
} // namespace nq::plugins::ui3d
