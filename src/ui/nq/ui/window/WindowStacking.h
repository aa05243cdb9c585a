#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::ui
{
/** Makes a window on the desktop a transient of another (X11's WM_TRANSIENT_FOR): the window
    manager keeps it above its owner while the program is in front and takes it along when the
    owner is minimised. Best set before the window is first shown. False without both windows'
    peers or an X display. Message thread only. */
bool keepAbove (juce::Component& window, juce::Component& owner);

/** Brings a window on the desktop to the front and raises it over the other windows at once:
    the framework only asks a window manager to, which a display without one never does.
    Message thread only. */
void bringToFront (juce::Component& window);
} // namespace nq::ui
