#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::ui
{
/** Launches a dialog as `options.launchAsync` does, its content in a scrolling view, and fits
    the window, frame included, into the work area of its display: a dialog taller than a small
    screen leaves room keeps its content's size and scrolls up and down instead of reaching
    below the screen. Answers the window (it deletes itself when closed), or null. Message
    thread only. */
juce::DialogWindow* launchInsideWorkArea (juce::DialogWindow::LaunchOptions& options);
} // namespace nq::ui
