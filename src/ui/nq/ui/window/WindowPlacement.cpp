#include "nq/ui/window/WindowPlacement.h"

#include <algorithm>

namespace nq::ui
{
juce::Rectangle<int> placeInsideUserArea (juce::Rectangle<int> userArea, juce::BorderSize<int> frame,
                                          juce::Rectangle<int> client)
{
    const auto room = frame.subtractedFrom (userArea);
    const int width = std::clamp (client.getWidth(), 1, std::max (room.getWidth(), 1));
    const int height = std::clamp (client.getHeight(), 1, std::max (room.getHeight(), 1));
    // The top-left corner wins over the bottom-right one: the title bar must stay reachable.
    const int x = std::max (room.getX(), std::min (client.getX(), room.getRight() - width));
    const int y = std::max (room.getY(), std::min (client.getY(), room.getBottom() - height));
    return { x, y, width, height };
}
} // namespace nq::ui
