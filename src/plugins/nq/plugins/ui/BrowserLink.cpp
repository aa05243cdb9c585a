#include "nq/plugins/ui/BrowserLink.h"

#include "nq/plugins/ui/DesktopOpener.h"

namespace nq::plugins::ui
{

bool openInBrowser (const juce::String& url)
{
    const auto address = url.trim();
    const auto lower = address.toLowerCase();
    if (!(lower.startsWith ("https://") || lower.startsWith ("http://") || lower.startsWith ("mailto:")))
        return false;

    return openWithDesktop (address.toStdString());
}

} // namespace nq::plugins::ui
