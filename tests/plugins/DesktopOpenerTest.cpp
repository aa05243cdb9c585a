/*
 * Checks how addresses are handed to the desktop's `xdg-open` and which ones the browser link
 * accepts. FakeOpener puts a recording script first on PATH, so the calls start that script and no
 * real browser. calls() waits for the started openers before it reads the record, which the tests
 * then compare line by line. PATH belongs to the whole process, so a FakeOpener must live as long
 * as the calls it is to catch.
 */
#include "nq/plugins/ui/BrowserLink.h"
#include "nq/plugins/ui/DesktopOpener.h"

#include "nq/test/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
/** A recording `xdg-open` first on PATH: each call appends its arguments, one per line, and the
    count of them, to a file. */
class FakeOpener
{
public:
    FakeOpener()
    {
        auto script = folder / "xdg-open";
        // The script writes the count first and then the arguments: a call with one address leaves
        // "1" and the address. Plain "\n" endings without a byte order mark keep the `#!/bin/sh`
        // line valid.
        script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> '" + record().getFullPathName() + "'\n",
                                false, false, "\n");
        script.setExecutePermission (true);
        previousPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
        setenv ("PATH", (folder.get().getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
    }
    // Runs before the folder member is destroyed, so PATH stops naming the folder while it still
    // exists.
    ~FakeOpener() { setenv ("PATH", previousPath.toRawUTF8(), 1); }

    juce::File record() const { return folder / "calls.txt"; }
    juce::StringArray calls() const
    {
        // The openers run as separate processes; without waiting, the record could be read before
        // they wrote to it.
        nq::plugins::ui::waitForDesktopOpeners();
        juce::StringArray lines;
        record().readLines (lines);
        // Lines of nothing but spaces stay in; an empty argument would vanish here but still show
        // in the count.
        lines.removeEmptyStrings (false);
        return lines;
    }

    nq::test::ScratchFolder folder { "opener" };
    juce::String previousPath;
};
juce::StringArray lines (std::initializer_list<juce::String> items)
{
    juce::StringArray result;
    for (const auto& item : items)
        result.add (item);
    return result;
}
} // namespace

TEST (DesktopOpener, PassesTheTargetAsOneArgumentWithoutAShell)
{
    FakeOpener opener;
    const auto marker = opener.folder / "X";
    // Both forms of command substitution would create the marker file if a shell expanded the
    // target. The target also holds spaces, so the recorded count of 1 shows that it was not
    // split.
    const auto target = "https://h/$(touch " + marker.getFullPathName() + ")`touch " + marker.getFullPathName() + "`";
    ASSERT_TRUE (nq::plugins::ui::openWithDesktop (target.toStdString()));
    EXPECT_EQ (opener.calls(), lines ({ "1", target }));
    EXPECT_FALSE (marker.exists());

    // An address the browser link accepts arrives verbatim, shell syntax and all.
    const auto quiet = "https://h/$(touch${IFS}" + marker.getFullPathName() + ")";
    ASSERT_TRUE (nq::plugins::ui::openInBrowser (quiet));
    EXPECT_EQ (opener.calls(), lines ({ "1", target, "1", quiet }));
    EXPECT_FALSE (marker.exists());
    // A target that starts with dashes would read as an option to `xdg-open`.
    EXPECT_FALSE (nq::plugins::ui::openWithDesktop ("--help"));
}

TEST (DesktopOpener, OpensOnlyHttpsAndMailAddressesWithoutSpacesQuotesOrControls)
{
    FakeOpener opener;
    struct Case
    {
        const char* address;
        bool opens;
    };
    const Case cases[] = {
        { "https://example.org/de/download/", true },
        { "mailto:bugs@example.org?subject=Tolvane%200.1", true },
        { "HTTPS://example.org", true },
        { "http://example.org", false },
        { "https://h/$(touch X)", false },
        { "https://h/a\"b", false },
        { "https://h/a'b", false },
        { "https://h/a`id`", false },
        { "https://h/a\tb", false },
        { "https://h/a\nb", false },
        { " https://example.org", false },
        { "https://", false },
        { "mailto:", false },
        { "file:///etc/passwd", false },
    };
    // Accepted addresses add two lines each, as they were written: "HTTPS" must open and keep its
    // capitals. Refused ones add nothing, so a call made in spite of a false result would show up
    // here.
    juce::StringArray expected;
    for (const auto& c : cases)
    {
        EXPECT_EQ (nq::plugins::ui::openInBrowser (c.address), c.opens) << c.address;
        nq::plugins::ui::waitForDesktopOpeners(); // one call after the other in the record
        if (c.opens)
            expected.addArray (lines ({ "1", c.address }));
    }
    EXPECT_EQ (opener.calls(), expected);
}
