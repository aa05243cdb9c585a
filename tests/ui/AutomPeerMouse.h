#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::test
{
/** Puts a component into a desktop window of its own and sends mouse events through the window's
    peer, so hit tests, click counting and `isMouseButtonDown` behave as for a user. Event times
    come from a clock of this class: clicks count as one double-click only when `sameGesture` keeps
    them close, whatever the machine's load. A held button is set in the desktop's modifiers as a
    real press sets it: the peer then drops the crossings the X server sends while other programs'
    windows come and go over the pointer, which would otherwise end the gesture half-way. */
class AutomPeerMouse
{
public:
    explicit AutomPeerMouse (juce::Component& target) : component (target)
    {
        component.setTopLeftPosition (0, 0);
        component.addToDesktop (0);
        component.setVisible (true);
        clock() += 10000; // far from any click of an earlier window
    }

    ~AutomPeerMouse()
    {
        hold ({});
        component.removeFromDesktop();
    }

    AutomPeerMouse (const AutomPeerMouse&) = delete;
    AutomPeerMouse& operator= (const AutomPeerMouse&) = delete;

    void move (juce::Point<float> at) { send (at, {}); }
    void press (juce::Point<float> at, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
    {
        send (at, {});
        hold (button);
        send (at, button);
    }
    void dragTo (juce::Point<float> at) { send (at, held); }
    void release (juce::Point<float> at)
    {
        send (at, held);
        hold ({});
        send (at, {});
    }
    void click (juce::Point<float> at, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
    {
        press (at, button);
        release (at);
    }
    /** Lets enough time pass that the next press starts a new click count. */
    void pause() { clock() += 2000; }

private:
    static juce::int64& clock()
    {
        static juce::int64 now = juce::Time::currentTimeMillis();
        return now;
    }

    void hold (juce::ModifierKeys buttons)
    {
        auto& desktop = juce::ModifierKeys::currentModifiers;
        desktop = desktop.withoutMouseButtons().withFlags (buttons.getRawFlags());
        held = buttons;
    }

    void send (juce::Point<float> at, juce::ModifierKeys buttons)
    {
        auto* peer = component.getPeer();
        jassert (peer != nullptr);
        clock() += 20;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons, 1.0f, 0.0f, clock());
    }

    juce::Component& component;
    juce::ModifierKeys held;
};
} // namespace nq::test
