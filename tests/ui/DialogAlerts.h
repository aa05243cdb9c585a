#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::test
{
/** The message boxes on screen with the title, newest last. */
inline juce::Array<juce::AlertWindow*> alertsTitled (const juce::String& title)
{
    juce::Array<juce::AlertWindow*> found;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i));
            alert != nullptr && alert->getName() == title)
            found.add (alert);
    return found;
}

/** A box's message: the framework keeps it only in its description, after the title. */
inline juce::String alertText (const juce::AlertWindow& alert)
{
    return alert.getDescription().fromFirstOccurrenceOf (alert.getName() + ". ", false, false);
}

/** Closes every message box with the title (asynchronous boxes delete themselves). */
inline void dismissAlerts (const juce::String& title)
{
    for (auto* alert : alertsTitled (title))
        alert->exitModalState (0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}
} // namespace nq::test
