#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace nq::ui
{
/** Whether the window manager shows the window maximised (its `_NET_WM_STATE`); nothing when
    no window manager runs or there is no X display, so the framework's own flag is all there
    is. A maximise button of the window manager's frame changes this without the framework
    knowing. Message thread only. */
std::optional<bool> windowManagerShowsMaximised (juce::Component& window);

/** Asks the window manager to map a window that is not shown yet maximised: the framework's
    request is a message to the window manager, which a window that is not mapped yet does not
    get. False when the window has no peer or there is no X display. Message thread only. */
bool askToMapMaximised (juce::Component& window);
} // namespace nq::ui
