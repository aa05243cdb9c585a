#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::products
{
/**
    Hands the keys a product's window does not use on to the host window that shows it, as keys
    typed there: Space, Home or Ctrl+S reach the host's transport and commands while a control
    of the product holds the keyboard focus. A key travels from the focused control up through
    its parents; this listens at the very top (the component the host's wrapper puts on the
    desktop), so it hears only what nothing below used: a text field keeps its typing, the
    on-screen keyboard its notes, an editor its own keys. It does nothing while the editor is
    the top itself (no host around it). Message thread only.
*/
class HostKeyHandOff final
    : private juce::ComponentListener
    , private juce::KeyListener
{
public:
    /** Follows the editor for its whole life and goes with it. */
    static void attachTo (juce::Component& editor);

    /** The key as the host's window should hear it; false when the keyboard has no such key. */
    static bool handOn (juce::Component& from, const juce::KeyPress&);

private:
    explicit HostKeyHandOff (juce::Component& editor);
    ~HostKeyHandOff() override;

    void componentParentHierarchyChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component&) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void listenAtTop();
    void stopListening();

    juce::Component& editor;
    juce::Component::SafePointer<juce::Component> top;

    JUCE_DECLARE_NON_COPYABLE (HostKeyHandOff)
};
} // namespace nq::products
