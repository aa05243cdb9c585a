/*
 * Runs BundledPlugins::install() on a scratch source folder of tiny fake VST3 bundles and inspects
 * what lands in the target folder. A bundle's library is a short text, so reading it back tells
 * which build a copy came from. The installer stamps its copies with a tag in .nq-bundled, and the
 * tests vary that marker to see whether a bundle is copied again, replaced or left alone. Further
 * tests make the install fail, through a blocked folder, an injected copy function or a file-size
 * limit in a forked child, and check the error that comes back.
 */
#include "nq/services/plugins/BundledPlugins.h"

#include "nq/core/AtomicWrite.h"
#include "nq/test/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using nq::services::BundledPlugins;

namespace
{
// The library is named after its bundle: Brasko.vst3 gets Contents/x86_64-linux/Brasko.so. A
// second call on the same bundle overwrites that text, which is how the tests stand in for a newer
// build.
void makeBundle (const juce::File& bundle, const juce::String& content)
{
    bundle.getChildFile ("Contents/x86_64-linux").createDirectory();
    bundle.getChildFile ("Contents/x86_64-linux/" + bundle.getFileNameWithoutExtension() + ".so")
        .replaceWithText (content);
}

// Yields an empty string when the file is missing, so a comparison with the expected text fails
// for an absent bundle too.
juce::String libraryOf (const juce::File& bundle)
{
    return bundle.getChildFile ("Contents/x86_64-linux/" + bundle.getFileNameWithoutExtension() + ".so")
        .loadFileAsString();
}

// Sorted, so the comparisons do not depend on the order in which install() lists the bundles.
juce::StringArray namesOf (const juce::Array<juce::File>& files)
{
    juce::StringArray names;
    for (const auto& f : files)
        names.add (f.getFileName());
    names.sort (false);
    return names;
}

class BundledPluginsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        makeBundle (source.getChildFile ("Brasko.vst3"), "brasko 1");
        makeBundle (source.getChildFile ("Ondrel.vst3"), "ondrel 1");
        // A plain file beside the bundles; the exact name lists expected below would show it if it
        // were taken for one.
        source.getChildFile ("notes.txt").replaceWithText ("not a bundle");
    }

    // A fresh object per call stands for one program start of the build `tag`. With no names
    // given, the source's bundles are not restricted.
    BundledPlugins installer (const juce::String& tag, juce::StringArray names = {})
    {
        return BundledPlugins ({ source, target, std::move (names) }, tag);
    }

    // Must stay above `source` and `target`: members are initialised in declaration order, and
    // both paths are built from it.
    nq::test::ScratchFolder folder;
    juce::File source = folder / "lib/vst3";
    juce::File target = folder / "home/.vst3";
};
} // namespace

TEST_F (BundledPluginsTest, FirstStartCopiesEveryBundleWithAMarkerAndTheSecondCopiesNothing)
{
    auto first = installer ("1.0+abc").install();
    ASSERT_TRUE (first);
    EXPECT_EQ (namesOf (*first), (juce::StringArray { "Brasko.vst3", "Ondrel.vst3" }));
    for (const auto& bundle : *first)
    {
        EXPECT_TRUE (bundle.isAChildOf (target));
        EXPECT_EQ (bundle.getChildFile (".nq-bundled").loadFileAsString(), "1.0+abc");
    }

    // New content under an unchanged tag: "brasko 1" in the target afterwards proves that the
    // matching marker kept the second run from copying.
    makeBundle (source.getChildFile ("Brasko.vst3"), "brasko 2");
    target.getChildFile ("Ondrel.vst3/.nq-bundled").replaceWithText ("1.0+abc \r\n");
    auto second = installer ("1.0+abc").install();
    ASSERT_TRUE (second);
    // The result lists the bundles in place, not those copied by this run; Brasko is named
    // although it was left as it was.
    EXPECT_EQ (namesOf (*second), (juce::StringArray { "Brasko.vst3", "Ondrel.vst3" }));
    EXPECT_EQ (libraryOf (target.getChildFile ("Brasko.vst3")), "brasko 1");
}

TEST_F (BundledPluginsTest, AnotherBuildReplacesMarkedBundlesButNeverTheUsersOwn)
{
    ASSERT_TRUE (installer ("1.0+abc").install());
    target.getChildFile ("Ondrel.vst3/.nq-bundled").deleteFile(); // now the user's own copy
    // No source bundle holds this file, so its absence afterwards shows that the old folder was
    // replaced and not merely copied over.
    target.getChildFile ("Brasko.vst3/stale.txt").replaceWithText ("left from the old build");
    makeBundle (source.getChildFile ("Brasko.vst3"), "brasko 2");
    makeBundle (source.getChildFile ("Ondrel.vst3"), "ondrel 2");

    auto installed = installer ("1.1+def").install();
    ASSERT_TRUE (installed);
    EXPECT_EQ (namesOf (*installed), (juce::StringArray { "Brasko.vst3", "Ondrel.vst3" }));
    EXPECT_EQ (libraryOf (target.getChildFile ("Brasko.vst3")), "brasko 2");
    EXPECT_FALSE (target.getChildFile ("Brasko.vst3/stale.txt").exists());
    EXPECT_EQ (target.getChildFile ("Brasko.vst3/.nq-bundled").loadFileAsString(), "1.1+def");
    // The source already says "ondrel 2". Without a marker the copy counts as the user's, yet it
    // is still listed in the result.
    EXPECT_EQ (libraryOf (target.getChildFile ("Ondrel.vst3")), "ondrel 1");
}

TEST_F (BundledPluginsTest, AMarkerThatIsNoRegularFileIsNeverWaitedOnAndTheBundleIsRenewed)
{
    ASSERT_TRUE (installer ("1.0+abc").install());
    // A FIFO in its place would block a plain read for good.
    const auto marker = target.getChildFile ("Brasko.vst3/.nq-bundled");
    // mkfifo fails with EEXIST while the name is taken, so the regular marker has to go first.
    ASSERT_TRUE (marker.deleteFile());
    ASSERT_EQ (::mkfifo (marker.getFullPathName().toRawUTF8(), 0600), 0);
    // The tag is the same in both runs, so "brasko 2" in the target can come only from the
    // unusable marker and not from a change of build.
    makeBundle (source.getChildFile ("Brasko.vst3"), "brasko 2");

    auto installed = installer ("1.0+abc").install();
    ASSERT_TRUE (installed) << installed.error().message;
    EXPECT_EQ (namesOf (*installed), (juce::StringArray { "Brasko.vst3", "Ondrel.vst3" }));
    EXPECT_EQ (libraryOf (target.getChildFile ("Brasko.vst3")), "brasko 2");
    // This read returns because the renewed bundle has a regular marker again; opening a FIFO with
    // no writer would hang here.
    EXPECT_EQ (marker.loadFileAsString(), "1.0+abc");
}

TEST_F (BundledPluginsTest, NamesRestrictAndAnEmptyTargetRegistersInPlace)
{
    auto only = installer ("t", { "Ondrel.vst3" }).install();
    ASSERT_TRUE (only);
    EXPECT_EQ (namesOf (*only), juce::StringArray { "Ondrel.vst3" });
    EXPECT_FALSE (target.getChildFile ("Brasko.vst3").exists());

    // An empty target path means no copying: the returned files are the source bundles themselves.
    auto inPlace = BundledPlugins ({ source, juce::File(), {} }, "t").install();
    ASSERT_TRUE (inPlace);
    ASSERT_EQ (inPlace->size(), 2);
    EXPECT_TRUE ((*inPlace)[0].isAChildOf (source));

    // A missing source folder counts as nothing to install, a success with an empty list.
    auto none = BundledPlugins ({ folder / "missing", target, {} }, "t").install();
    ASSERT_TRUE (none);
    EXPECT_TRUE (none->isEmpty());
}

TEST_F (BundledPluginsTest, ATargetThatCannotBeCreatedIsAnError)
{
    (folder / "home").replaceWithText ("a file where the home folder should be");
    // The target is home/.vst3, and nothing can be created below a regular file, whatever rights
    // the test runs with.
    auto failed = installer ("t").install();
    ASSERT_FALSE (failed);
    EXPECT_EQ (failed.error().code, nq::core::ErrorCode::fileAccess);
    EXPECT_TRUE (juce::String (failed.error().message)
                     .startsWith ("Could not install the plugin to " + target.getFullPathName()));
}

TEST_F (BundledPluginsTest, ACopyFailingHalfWayLeavesNoMarkerlessBundleAndTheNextStartInstalls)
{
    const auto destination = target.getChildFile ("Brasko.vst3");
    // The first round starts with nothing at the destination, the second with a complete copy
    // marked "old".
    for (const bool hadOldCopy : { false, true })
    {
        if (hadOldCopy)
        {
            ASSERT_TRUE (installer ("old", { "Brasko.vst3" }).install());
        }

        // The tag differs from "old", so the second round also has to attempt a copy.
        auto broken = installer ("new", { "Brasko.vst3" });
        broken.setCopyFunction (
            [] (const juce::File& from, const juce::File& to)
            {
                // Half a bundle, then the disk is full.
                to.getChildFile ("Contents").createDirectory();
                // EXPECT rather than ASSERT, because ASSERT returns void and this lambda has to
                // return a result.
                EXPECT_TRUE (from.getChildFile ("Contents").exists());
                return nq::core::fail (nq::core::ErrorCode::fileAccess, "the disk is full");
            });
        auto failed = broken.install();
        ASSERT_FALSE (failed);
        // The copy function's reason ends up in brackets, and the path shown is the final bundle,
        // not the staging folder.
        EXPECT_EQ (juce::String (failed.error().message),
                   "Could not install the plugin to " + destination.getFullPathName() + " (the disk is full)");
        EXPECT_FALSE (BundledPlugins::stagingFolderFor (destination).exists());
        // Either nothing or the old, marked copy: never a bundle that looks like the user's own.
        EXPECT_EQ (destination.exists(), hadOldCopy);
        if (hadOldCopy)
        {
            EXPECT_EQ (destination.getChildFile (".nq-bundled").loadFileAsString().trim(), "old");
        }

        // The same build with the normal copy function: the failed attempt must leave nothing that
        // stops this one.
        auto next = installer ("new", { "Brasko.vst3" }).install();
        ASSERT_TRUE (next);
        EXPECT_EQ (destination.getChildFile (".nq-bundled").loadFileAsString().trim(), "new");
        EXPECT_EQ (libraryOf (destination), "brasko 1");
        destination.deleteRecursively();
    }
}

TEST_F (BundledPluginsTest, ALeftoverFromAKilledRunIsClearedBeforeCopying)
{
    const auto destination = target.getChildFile ("Ondrel.vst3");
    const auto staging = BundledPlugins::stagingFolderFor (destination);
    // A staging folder ending in .vst3 could be taken for a plugin by a search that goes by
    // extension.
    EXPECT_FALSE (staging.getFileName().endsWith (".vst3"));
    // create() makes the missing parent folders as well, so this one call builds the whole
    // leftover.
    staging.getChildFile ("Contents/stale.so").create();

    ASSERT_TRUE (installer ("t", { "Ondrel.vst3" }).install());
    EXPECT_FALSE (staging.exists());
    EXPECT_FALSE (destination.getChildFile ("Contents/stale.so").exists());
    EXPECT_EQ (libraryOf (destination), "ondrel 1");
}

TEST (BundledPluginsFolders, AppDirDecidesWhereTheShippedBundlesAre)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    ::setenv ("APPDIR", "/opt/tolvane.AppDir", 1);
    // The variable belongs to the whole process, so it is set just around this call; the second
    // call below must not see it.
    const auto packed = BundledPlugins::defaultFolders();
    ::unsetenv ("APPDIR");
    EXPECT_EQ (packed.source, juce::File ("/opt/tolvane.AppDir/usr/lib/vst3"));
    EXPECT_EQ (packed.target, home.getChildFile (".vst3"));
    EXPECT_TRUE (packed.names.isEmpty());

    const auto beside = BundledPlugins::defaultFolders();
    const auto executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    // Without APPDIR the source lies relative to the program: /x/bin/app gives /x/lib/vst3.
    EXPECT_EQ (beside.source, executable.getParentDirectory().getParentDirectory().getChildFile ("lib/vst3"));
}

// Started under a file-size limit (ulimit -f), the program used to die of SIGXFSZ while copying its
// bundles, with no window and no word. The copy runs in a child, which limits only itself.
TEST_F (BundledPluginsTest, AFileSizeLimitIsReportedAsAFailedCopyNotADeath)
{
    // 64 KiB against the 16 KiB limit below, and written before the fork, so the limit strikes the
    // install and not this setup.
    makeBundle (source.getChildFile ("Brasko.vst3"), juce::String::repeatedString ("b", 64 * 1024));
    const auto destination = target.getChildFile ("Brasko.vst3");
    const auto expected = "Could not install the plugin to " + destination.getFullPathName() +
                          " (the file is larger than the size limit allows)";

    const pid_t child = ::fork();
    if (child == 0)
    {
        // Has to precede the writes: by default SIGXFSZ ends the process, whereas with the signal
        // ignored or handled the write fails with EFBIG.
        nq::core::treatFileSizeLimitAsWriteError(); // as the application does when it starts
        const rlimit limit { 16 * 1024, 16 * 1024 };
        if (::setrlimit (RLIMIT_FSIZE, &limit) != 0)
            ::_exit (3);
        // Exit code 0 means the expected message, 1 another outcome, 3 that the limit could not be
        // set. _exit skips destructors and exit handlers, so fixture teardown and test reporting
        // stay with the parent.
        const auto installed = installer ("1.0", { "Brasko.vst3" }).install();
        ::_exit (!installed && juce::String::fromUTF8 (installed.error().message.c_str()) == expected ? 0 : 1);
    }
    int status = 0;
    ::waitpid (child, &status, 0);
    // Checked first, since WEXITSTATUS has a meaning only for a child that exited by itself.
    ASSERT_FALSE (WIFSIGNALED (status)) << "died of signal " << WTERMSIG (status);
    EXPECT_EQ (WEXITSTATUS (status), 0);
    EXPECT_FALSE (destination.exists());
    EXPECT_FALSE (BundledPlugins::stagingFolderFor (destination).exists());
}
