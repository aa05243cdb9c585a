#pragma once

#include <juce_graphics/juce_graphics.h>

#include <initializer_list>

namespace nq::plugins::ui
{
/** Adds the line through the points, in order, as a new sub-path of `path`, closed back to its
    first point when asked: the stroke of an icon drawn in unit coordinates. */
inline void addPolyline (juce::Path& path, std::initializer_list<juce::Point<float>> points, bool closed = false)
{
    bool first = true;
    for (const auto& point : points)
    {
        if (first)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
        first = false;
    }
    if (closed && !first)
        path.closeSubPath();
}

/** The line through the points as a path of its own. */
inline juce::Path polyline (std::initializer_list<juce::Point<float>> points, bool closed = false)
{
    juce::Path path;
    addPolyline (path, points, closed);
    return path;
}
} // namespace nq::plugins::ui
