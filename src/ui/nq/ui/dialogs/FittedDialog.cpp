/*
 * Wraps a dialog's content in a viewport that scrolls vertically only, launches it, then fits the
 * window to the work area.
 */
#include "nq/ui/dialogs/FittedDialog.h"

#include "nq/ui/window/WorkArea.h"

namespace nq::ui
{
juce::DialogWindow* launchInsideWorkArea (juce::DialogWindow::LaunchOptions& options)
{
    auto* content = options.content.get();
    if (content == nullptr)
        return nullptr;
    auto scroller = std::make_unique<juce::Viewport>();
    // The viewport takes over the caller's choice of who deletes the content; the release below
    // stops options from deleting it when setOwned replaces it.
    const bool owned = options.content.willDeleteObject();
    options.content.release();
    scroller->setViewedComponent (content, owned);
    scroller->setScrollBarsShown (true, false);
    scroller->setSize (content->getWidth(), content->getHeight());
    auto* view = scroller.get();
    options.content.setOwned (scroller.release());

    auto* window = options.launchAsync();
    if (window == nullptr)
        return nullptr;
    fitIntoWorkArea (*window);
    if (view->getViewHeight() < content->getHeight())
    {
        // the scroll bar beside the content, not over its right edge
        window->setSize (window->getWidth() + view->getScrollBarThickness(), window->getHeight());
        // The added width may push the window past the work area again.
        fitIntoWorkArea (*window);
    }
    return window;
}
} // namespace nq::ui
