#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::test
{
/** Shows a component alone in a window of its own on the desktop, so that mouse input can come
    through the window's peer as a user's would; removes it again at the end. */
class MapsWindow
{
public:
    explicit MapsWindow (juce::Component& content)
    {
        host.setBounds (40, 40, content.getWidth(), content.getHeight());
        content.setTopLeftPosition (0, 0);
        host.addAndMakeVisible (content);
        host.setOpaque (true);
        host.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        host.setVisible (true);
    }

    ~MapsWindow()
    {
        host.removeFromDesktop();
        host.removeAllChildren();
    }

    MapsWindow (const MapsWindow&) = delete;
    MapsWindow& operator= (const MapsWindow&) = delete;

private:
    struct Host : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    };
    Host host;
};

/** Mouse events fed to the peer of a component's window at positions inside the component. Event
    times are made up and only move forward: presses of one gesture are 20 ms apart, separate
    gestures a second, so that a double-click happens only when a test asks for one. */
class PeerMouse
{
public:
    explicit PeerMouse (juce::Component& target) : component (target) {}

    static constexpr auto left = juce::ModifierKeys::leftButtonModifier;
    static constexpr auto right = juce::ModifierKeys::rightButtonModifier;

    void press (juce::Point<int> at, int buttons = left, int keys = 0)
    {
        pressed = buttons | keys;
        send (at, pressed, 1000);
    }
    void dragTo (juce::Point<int> at, int keys = 0) { send (at, (pressed & ~modifierKeys) | keys, 20); }
    void release (juce::Point<int> at) { send (at, 0, 20); }

    void click (juce::Point<int> at, int buttons = left, int keys = 0)
    {
        press (at, buttons, keys);
        release (at);
    }
    void doubleClick (juce::Point<int> at)
    {
        click (at);
        send (at, left, 20);
        release (at);
    }
    void drag (juce::Point<int> from, juce::Point<int> to, int keys = 0)
    {
        press (from, left, keys);
        dragTo (to, keys);
        release (to);
    }

private:
    static constexpr int modifierKeys =
        juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier;

    void send (juce::Point<int> at, int mods, juce::int64 advanceMs)
    {
        auto* peer = component.getPeer();
        jassert (peer != nullptr);
        if (peer == nullptr)
            return;
        clock() += advanceMs;
        // The framework takes Shift, Ctrl and Alt of its events from here, as the window's own
        // key handling would have left them.
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (mods);
        const auto inPeer = peer->getComponent().getLocalPoint (&component, at.toFloat());
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, juce::ModifierKeys (mods),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                clock());
    }

    /** Shared by every instance: the framework compares the times of presses across gestures. */
    static juce::int64& clock()
    {
        static juce::int64 now = juce::Time::currentTimeMillis();
        return now;
    }

    juce::Component& component;
    int pressed = 0;
};

/** Collects what is logged while it lives. */
class MapsLogCapture : public juce::Logger
{
public:
    MapsLogCapture() { juce::Logger::setCurrentLogger (this); }
    ~MapsLogCapture() override { juce::Logger::setCurrentLogger (nullptr); }
    MapsLogCapture (const MapsLogCapture&) = delete;
    MapsLogCapture& operator= (const MapsLogCapture&) = delete;

    /** The lines logged so far that begin with the prefix. */
    juce::StringArray linesStartingWith (const juce::String& prefix) const
    {
        const juce::ScopedLock guard (lock);
        juce::StringArray found;
        for (const auto& line : lines)
            if (line.startsWith (prefix))
                found.add (line);
        return found;
    }

private:
    void logMessage (const juce::String& message) override
    {
        const juce::ScopedLock guard (lock);
        lines.add (message);
    }

    juce::CriticalSection lock;
    juce::StringArray lines;
};

/** The first component of the type on the desktop (a window of its own), or null. */
template <typename Type>
Type* findOnDesktop()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* found = dynamic_cast<Type*> (desktop.getComponent (i)))
            return found;
    return nullptr;
}

/** The component with the id anywhere below the parent, or null. */
template <typename Type>
Type* findDescendant (juce::Component& parent, const juce::String& componentId)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getComponentID() == componentId)
            if (auto* found = dynamic_cast<Type*> (child))
                return found;
        if (auto* found = findDescendant<Type> (*child, componentId))
            return found;
    }
    return nullptr;
}
} // namespace nq::test
