/*
 * Once a drag passes the threshold it keeps scrolling, even when the pointer comes back near its
 * start, because the scrolling flag latches.
 */
#include "nq/drums/ui3d/KitBrowser.h"

#include <cmath>

namespace nq::drums::ui3d
{
void KitBrowser::mouseDrag (const juce::MouseEvent& event)
{
    if (dragStarted)
        return;
    const int dx = event.getDistanceFromDragStartX();
    if (!scrolling && std::abs (dx) <= 5)
        return;
    scrolling = true;
    setScroll (dragStartScroll - static_cast<float> (dx));
    targetScroll = getScroll();
}
} // namespace nq::drums::ui3d
