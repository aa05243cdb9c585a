#include "nq/test/FirstFrameWatch.h"

#include "nq/plugins/ui3d/SceneView.h"

namespace nq::test
{
namespace
{
double heldTime = 1.0;

double heldClock() { return heldTime; }

// Set before any test runs, so no view of the program ever meets the real clock unasked.
[[maybe_unused]] const bool held = []
{
    nq::plugins::ui3d::SceneView::setFirstFrameWatchClock (&heldClock);
    return true;
}();
} // namespace

void moveFirstFrameWatchOn (double milliseconds) { heldTime += milliseconds; }

void useRealFirstFrameWatch() { nq::plugins::ui3d::SceneView::setFirstFrameWatchClock (nullptr); }
} // namespace nq::test
