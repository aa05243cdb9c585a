#include "nq/ui/window/QueuedWindowEvents.h"

#include "nq/test/WaitUntil.h"
#include "nq/test/XDisplayAvailable.h"
#include "nq/test/XWindowProbe.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
/** A top-level window that counts the window manager's requests to close it. It is never
    mapped, so nothing else (exposure, painting) comes from the server for it. */
struct ClosableWindow : juce::Component
{
    int closeRequests = 0;
    void userTriedToCloseWindow() override { ++closeRequests; }
};
} // namespace

TEST (QueuedWindowEvents, ACloseReadIntoTheQueueAheadOfAReplyIsHandledWithNoFurtherEvent)
{
    ASSERT_TRUE (nq::test::xDisplayAvailable());
    ClosableWindow window;
    window.setSize (200, 120);
    window.addToDesktop (juce::ComponentPeer::windowHasCloseButton);
    ASSERT_NE (window.getPeer(), nullptr);
    const nq::ui::QueuedWindowEvents queued;

    ASSERT_TRUE (nq::test::xwindow::askToClose ((std::uintptr_t)window.getPeer()->getNativeHandle()));
    // The pointer's place is asked of the server as a tooltip asks for it: Xlib reads the close,
    // sent before the reply, into its queue, and the socket has nothing more.
    juce::ignoreUnused (juce::Desktop::getMousePosition());
    EXPECT_TRUE (nq::test::waitUntil ([&] { return window.closeRequests == 1; }));
}
