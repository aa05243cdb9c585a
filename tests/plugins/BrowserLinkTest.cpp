#include "nq/plugins/ui/BrowserLink.h"

#include <gtest/gtest.h>

// Only addresses that are refused are tried here: no test starts a browser.
TEST (BrowserLink, RefusesEverythingButWebAndMailAddresses)
{
    for (const auto* address :
         { "", "file:///etc/passwd", "--help", "javascript:alert(1)", "ftp://example.org", "/usr/bin/xterm", "https" })
        EXPECT_FALSE (nq::plugins::ui::openInBrowser (address)) << address;
}
