// The framework's X declarations are wanted here only: this file is compiled on its own, outside
// the batches and the precompiled header, so <X11/Xlib.h> meets no other source.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "nq/ui/window/QueuedWindowEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace nq::ui
{
namespace
{
// Short enough that a click or a close is not felt late; the look costs no system call.
constexpr int lookIntervalMs = 50;
} // namespace

QueuedWindowEvents::QueuedWindowEvents() { startTimer (lookIntervalMs); }

QueuedWindowEvents::~QueuedWindowEvents() { stopTimer(); }

void QueuedWindowEvents::timerCallback()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return;
    const auto& x = *juce::X11Symbols::getInstance();
    int queued = 0;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        queued = x.xEventsQueued (display, QueuedAlready);
    }
    // The framework's own handler reads the queue until it is empty, as it does when the socket wakes it.
    if (queued > 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x.xConnectionNumber (display));
}
} // namespace nq::ui
