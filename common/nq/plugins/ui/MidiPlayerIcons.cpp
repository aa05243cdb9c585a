/*
 * Builds each icon as a fresh path of open and closed strokes in the unit square, leaving size,
 * colour and line width to the caller that strokes it. Straight parts go through addLine, curves
 * are added to the path directly.
 */
#include "nq/plugins/ui/MidiPlayerIcons.h"

#include "nq/plugins/ui/Polyline.h"

#include <initializer_list>

namespace nq::plugins::ui
{
namespace
{
using Points = std::initializer_list<juce::Point<float>>;

// The fixed parameter type lets the callers write their points as plain nested braces.
void addLine (juce::Path& path, Points points, bool closed) { addPolyline (path, points, closed); }
} // namespace

juce::Path previousIcon (bool mirrored)
{
    // Mirroring reflects x about the middle: the bar moves from 0.25 to 0.75 and the triangle's
    // tip from 0.38 to 0.62.
    const auto x = [mirrored] (float v) { return mirrored ? 1.0f - v : v; };
    juce::Path path;
    addLine (path, { { x (0.25f), 0.22f }, { x (0.25f), 0.78f } }, false);
    addLine (path, { { x (0.78f), 0.22f }, { x (0.38f), 0.5f }, { x (0.78f), 0.78f } }, true);
    return path;
}

juce::Path playIcon()
{
    juce::Path path;
    addLine (path, { { 0.3f, 0.2f }, { 0.8f, 0.5f }, { 0.3f, 0.8f } }, true);
    return path;
}

juce::Path pauseIcon()
{
    juce::Path path;
    addLine (path, { { 0.35f, 0.2f }, { 0.35f, 0.8f } }, false);
    addLine (path, { { 0.65f, 0.2f }, { 0.65f, 0.8f } }, false);
    return path;
}

juce::Path stopIcon()
{
    juce::Path path;
    path.addRectangle (0.25f, 0.25f, 0.5f, 0.5f);
    return path;
}

juce::Path repeatIcon()
{
    juce::Path path;
    path.startNewSubPath (0.2f, 0.5f);
    path.cubicTo (0.2f, 0.25f, 0.4f, 0.25f, 0.75f, 0.25f);
    addLine (path, { { 0.62f, 0.12f }, { 0.76f, 0.25f }, { 0.62f, 0.38f } }, false);
    // The lower half is the upper one turned by 180 degrees about the centre, so each point (x, y)
    // becomes (1 - x, 1 - y). A change to one half needs the same change in the other.
    path.startNewSubPath (0.8f, 0.5f);
    path.cubicTo (0.8f, 0.75f, 0.6f, 0.75f, 0.25f, 0.75f);
    addLine (path, { { 0.38f, 0.62f }, { 0.24f, 0.75f }, { 0.38f, 0.88f } }, false);
    return path;
}

juce::Path libraryIcon()
{
    juce::Path path;
    // Three equal rows, each a short mark followed by a long line.
    for (const auto y : { 0.28f, 0.5f, 0.72f })
    {
        addLine (path, { { 0.14f, y }, { 0.2f, y } }, false);
        addLine (path, { { 0.34f, y }, { 0.86f, y } }, false);
    }
    return path;
}

juce::Path metronomeIcon()
{
    juce::Path path;
    addLine (path, { { 0.38f, 0.12f }, { 0.62f, 0.12f }, { 0.78f, 0.88f }, { 0.22f, 0.88f } }, true);
    // The arm is a separate open stroke that leaves the closed body on its right side, at 0.8 by
    // 0.22.
    addLine (path, { { 0.5f, 0.7f }, { 0.8f, 0.22f } }, false);
    addLine (path, { { 0.28f, 0.66f }, { 0.72f, 0.66f } }, false);
    return path;
}

juce::Path addIcon()
{
    juce::Path path;
    addLine (path, { { 0.5f, 0.15f }, { 0.5f, 0.85f } }, false);
    addLine (path, { { 0.15f, 0.5f }, { 0.85f, 0.5f } }, false);
    return path;
}

juce::Path folderIcon()
{
    juce::Path path;
    addLine (path,
             { { 0.1f, 0.25f }, { 0.4f, 0.25f }, { 0.5f, 0.35f }, { 0.9f, 0.35f }, { 0.9f, 0.8f }, { 0.1f, 0.8f } },
             true);
    return path;
}

juce::Path removeIcon()
{
    juce::Path path;
    addLine (path, { { 0.15f, 0.25f }, { 0.85f, 0.25f } }, false);
    addLine (path, { { 0.4f, 0.25f }, { 0.4f, 0.12f }, { 0.6f, 0.12f }, { 0.6f, 0.25f } }, false);
    // The body is left open at the top, and its sides start at 0.3, just below the lid line at
    // 0.25.
    addLine (path, { { 0.22f, 0.3f }, { 0.28f, 0.9f }, { 0.72f, 0.9f }, { 0.78f, 0.3f } }, false);
    return path;
}
} // namespace nq::plugins::ui
