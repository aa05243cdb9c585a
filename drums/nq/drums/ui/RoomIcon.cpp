/*
 * Builds the icon as one path: two nested rectangles joined corner to corner.
 */
#include "nq/drums/ui/RoomIcon.h"

namespace nq::drums
{
juce::Path roomIcon()
{
    juce::Path p;
    p.addRectangle (0.10f, 0.14f, 0.80f, 0.72f);
    p.addRectangle (0.32f, 0.32f, 0.36f, 0.36f);
    // Each row runs from an outer corner to the matching inner one, as 0.32 + 0.36 = 0.68.
    const float lines[4][4] = { { 0.10f, 0.14f, 0.32f, 0.32f },
                                { 0.90f, 0.14f, 0.68f, 0.32f },
                                { 0.10f, 0.86f, 0.32f, 0.68f },
                                { 0.90f, 0.86f, 0.68f, 0.68f } };
    for (const auto& l : lines)
    {
        p.startNewSubPath (l[0], l[1]);
        p.lineTo (l[2], l[3]);
    }
    return p;
}
} // namespace nq::drums
