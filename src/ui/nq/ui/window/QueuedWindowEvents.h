#pragma once

#include <juce_events/juce_events.h>

namespace nq::ui
{
/** Hands the framework the window-system events its display connection has already read.
    The framework's event loop handles X events only when the connection's socket has data; a
    reply read on the message thread (the pointer's place a tooltip asks for, say) brings every
    event sent before it into Xlib's queue, and the socket then stays quiet: a close from the
    window manager's button waited there until some other event came, which on an idle desktop
    need never happen. Looked at a few times a second on the message thread; one per process. */
class QueuedWindowEvents : private juce::Timer
{
public:
    QueuedWindowEvents();
    ~QueuedWindowEvents() override;

    QueuedWindowEvents (const QueuedWindowEvents&) = delete;
    QueuedWindowEvents& operator= (const QueuedWindowEvents&) = delete;

private:
    void timerCallback() override;
};
} // namespace nq::ui
