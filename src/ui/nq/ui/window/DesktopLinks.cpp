/*
 * Passes an address or an existing folder on to the desktop's opener and hands back its answer.
 */
#include "nq/ui/window/DesktopLinks.h"

#include "nq/plugins/ui/BrowserLink.h"
#include "nq/plugins/ui/DesktopOpener.h"

namespace nq::ui
{
bool openAddress (const juce::String& url) { return plugins::ui::openInBrowser (url); }

bool openFolderOnDesktop (const juce::File& folder)
{
    // A path to a file, or to nothing, gives false here before the opener is reached.
    if (!folder.isDirectory())
        return false;
    return plugins::ui::openWithDesktop (folder.getFullPathName().toStdString());
}
} // namespace nq::ui
