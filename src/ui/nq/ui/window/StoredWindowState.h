#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace nq::ui
{
/** A window's place as kept between runs, in the framework's text form ("fs" when maximised,
    the client area's x, y, width and height when not maximised, then "frame" and the window
    manager's frame top, left, bottom, right when one was known), so settings written by
    earlier versions read the same. */
struct StoredWindowState
{
    bool maximised = false;
    juce::Rectangle<int> client; // where the client area was when the window was not maximised
    std::optional<juce::BorderSize<int>> frame;

    /** Nothing for an empty or damaged text: four numbers, a non-empty area, numbers of
        sensible size. */
    static std::optional<StoredWindowState> parse (const juce::String&);
    juce::String toString() const;

    /** Where the window is asked to be before it is mapped: a window manager puts its frame
        there and the client area inside it, so the frame is taken off once, here. Without a
        stored frame no window manager framed the window and the client area is asked for as
        it is. */
    juce::Rectangle<int> requestBeforeMapping() const;
};
} // namespace nq::ui
