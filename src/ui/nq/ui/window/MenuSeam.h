#pragma once

#include "nq/ui/window/ScopedReplacement.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nq::ui
{
/** Called once with the chosen item id; 0 when the menu was dismissed. */
using MenuReply = std::function<void (int)>;
using MenuHandler = std::function<void (juce::PopupMenu, const juce::PopupMenu::Options&, MenuReply)>;

/** The one way the views show pop-up menus: by default the framework's asynchronous menu. A
    handler put in place may reply before this returns. Message thread only. */
void showMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options, MenuReply reply);

/** Puts a handler in place of the current one for its lifetime (tests take the menu and answer
    an item id with it); the one before comes back when it ends. Scopes end in the reverse order
    of creation. */
class ScopedMenuHandler : private ScopedReplacement<MenuHandler>
{
public:
    explicit ScopedMenuHandler (MenuHandler handler);
};
} // namespace nq::ui
