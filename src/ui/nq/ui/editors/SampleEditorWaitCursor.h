#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::ui
{
/** Shows the wait cursor while a long service call (analysis, rendering) runs on the message
    thread. */
class WaitCursor
{
public:
    WaitCursor() { juce::MouseCursor::showWaitCursor(); }
    ~WaitCursor() { juce::MouseCursor::hideWaitCursor(); }
    WaitCursor (const WaitCursor&) = delete;
    WaitCursor& operator= (const WaitCursor&) = delete;
};
} // namespace nq::ui
