#pragma once

#include "nq/ui/window/ScopedReplacement.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace nq::ui
{
/** Finds the work area (the user area: the screen without panels and docks) of the display that
    shows most of a rectangle, in desktop coordinates; empty when there is no display. */
using WorkAreaFinder = std::function<juce::Rectangle<int> (juce::Rectangle<int>)>;

/** The work area for the rectangle, by the finder in place (by default the desktop's displays). */
juce::Rectangle<int> workAreaFor (juce::Rectangle<int> bounds);

/** The frame around the window's client area once a window manager has reported one. */
std::optional<juce::BorderSize<int>> reportedFrameOf (const juce::Component& window);

/** The frame around a window's client area: as the window manager reports it, or, until it
    has, room for a usual title bar and borders when the window uses the native title bar. */
juce::BorderSize<int> frameOf (const juce::ResizableWindow&);

/** Moves and, if need be, shrinks a window on the desktop so that all of it, frame included,
    lies inside the work area of its display; a maximised window is left to the window manager.
    Until the window manager reports the frame, the window's place is where the frame's corner
    goes (a window manager puts the client area inside it), with `expectedFrame` or, without
    one, the usual frame around it. Answers whether the window was changed. Message thread only. */
bool fitIntoWorkArea (juce::ResizableWindow&, std::optional<juce::BorderSize<int>> expectedFrame = std::nullopt);

/** Puts a finder in place of the current one for its lifetime (tests give a smaller display);
    the one before comes back when it ends. */
class ScopedWorkArea : private ScopedReplacement<WorkAreaFinder>
{
public:
    explicit ScopedWorkArea (WorkAreaFinder finder);
};
} // namespace nq::ui
