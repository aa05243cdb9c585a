#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nq::ui
{
/** Lets the command table's keys reach the main window from the windows and panels it covers
    (plug-in windows, the lower zone's editors). The focused control still gets each key first,
    so typing into a text field and the control's own keys keep working; but no viewport or
    window around it takes a command key on the way up (a piano roll's Home, for instance).
    Message thread only. */
class CommandKeyRouting final
    : private juce::FocusChangeListener
    , private juce::KeyListener
{
public:
    /** `covers` says whether a focused component is one whose command keys are routed;
        `perform` runs the key's command and says whether there was one. */
    CommandKeyRouting (std::function<bool (const juce::Component&)> covers,
                       std::function<bool (const juce::KeyPress&)> perform);
    ~CommandKeyRouting() override;

private:
    void globalFocusChanged (juce::Component* focused) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void stopListening();

    std::function<bool (const juce::Component&)> covers;
    std::function<bool (const juce::KeyPress&)> perform;
    juce::Component::SafePointer<juce::Component> listenedTo;

    JUCE_DECLARE_NON_COPYABLE (CommandKeyRouting)
};
} // namespace nq::ui
