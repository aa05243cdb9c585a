#pragma once

#include "nq/ui/window/ProjectWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::test
{
/** The program's main window, when it has one open. */
inline nq::ui::ProjectWindow* findProjectWindow()
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* w = dynamic_cast<nq::ui::ProjectWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            return w;
    return nullptr;
}

/** The message box of that title on the desktop, when one is shown. */
inline juce::AlertWindow* alertTitled (const juce::String& title)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i));
            alert != nullptr && alert->getName() == title)
            return alert;
    return nullptr;
}

/** Runs the message loop for a while, as the program does between a user's steps. */
inline void pump (double milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}
} // namespace nq::test
