/*
 * Accepts or refuses an address from its scheme and characters alone, and hands accepted ones
 * unchanged to openWithDesktop, whose result is returned.
 */
#include "nq/plugins/ui/BrowserLink.h"

#include "nq/plugins/ui/DesktopOpener.h"

namespace nq::plugins::ui
{

bool isOpenableAddress (const juce::String& url)
{
    const auto lower = url.toLowerCase();
    const bool https = lower.startsWith ("https://") && url.length() > 8;
    const bool mail = lower.startsWith ("mailto:") && url.length() > 7;
    if (!(https || mail))
        return false;

    for (auto p = url.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c <= 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || c == '"' || c == '\'' || c == '`' ||
            juce::CharacterFunctions::isWhitespace (c))
            return false;
    }
    return true;
}

bool openInBrowser (const juce::String& url)
{
    if (!isOpenableAddress (url))
        return false;

    return openWithDesktop (url.toStdString());
}

} // namespace nq::plugins::ui
