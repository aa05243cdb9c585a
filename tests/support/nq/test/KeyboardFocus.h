#pragma once

#include "nq/test/WaitUntil.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::test
{
/** Gives a component inside a window on the desktop, or one of its children, the keyboard
    focus; false only when the display never grants it. An X server keeps one focus for all its
    clients, and test programs run side by side share one server: another program's window can
    take the focus between our request and the server's answer, and nothing asks for it again.
    So each message-loop step brings the window to the front and asks again until JUCE reports
    the focus. Pump no messages between this and the code that relies on the focus: a focus-out
    delivered meanwhile clears it. */
inline bool takeKeyboardFocus (juce::Component& component)
{
    return waitUntil (
        [&component]
        {
            if (component.hasKeyboardFocus (true))
                return true;
            if (auto* window = component.getTopLevelComponent(); window != nullptr && window->isOnDesktop())
                window->toFront (true);
            component.grabKeyboardFocus();
            return component.hasKeyboardFocus (true);
        });
}
} // namespace nq::test
