/*
 * Passes an existing folder's full path to openWithDesktop; a missing path or plain file returns
 * false.
 */
#include "nq/plugins/ui/FolderOpener.h"

#include "nq/plugins/ui/DesktopOpener.h"

namespace nq::plugins::ui
{
bool showFolder (const juce::File& folder)
{
    if (!folder.isDirectory())
        return false;

    return openWithDesktop (folder.getFullPathName().toStdString());
}
} // namespace nq::plugins::ui
