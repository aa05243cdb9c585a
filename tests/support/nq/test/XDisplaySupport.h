#pragma once

namespace nq::test
{
/** Makes JUCE windows safe to open on a bare X server with no window manager:
    interns the window-manager atoms JUCE asks for and keeps that connection
    open, and ignores X protocol errors. Does nothing without a display.
    Call before JUCE starts. */
void prepareXDisplay();

/** True when an X display is available to open windows on. */
bool hasXDisplay();
} // namespace nq::test
