/*
 * Sends each menu through one replaceable handler, kept as a function-local static that showMenu
 * copies and calls and ScopedMenuHandler swaps for its lifetime.
 */
#include "nq/ui/window/MenuSeam.h"

#include <utility>

namespace nq::ui
{
namespace
{
void showFrameworkMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options, MenuReply reply)
{
    menu.showMenuAsync (options,
                        [reply = std::move (reply)] (int result)
                        {
                            // An empty reply is allowed: the choice is then dropped.
                            if (reply)
                                reply (result);
                        });
}

MenuHandler& currentMenuHandler()
{
    static MenuHandler handler = showFrameworkMenu;
    return handler;
}
} // namespace

void showMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options, MenuReply reply)
{
    // A copy: a handler may end its own scope while it runs.
    const auto handler = currentMenuHandler();
    handler (std::move (menu), options, std::move (reply));
}

ScopedMenuHandler::ScopedMenuHandler (MenuHandler handler)
    : ScopedReplacement (currentMenuHandler(), std::move (handler))
{
    // showMenu calls the handler unchecked, and an empty std::function throws when called.
    jassert (currentMenuHandler() != nullptr);
}
} // namespace nq::ui
