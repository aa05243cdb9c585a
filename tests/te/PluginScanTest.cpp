#include "EngineTestSupport.h"

#include "nq/te/engine/Engine.h"
#include "nq/te/hosting/Lv2Format.h"
#include "nq/te/hosting/PluginManager.h"
#include "nq/te/core/TemporaryFileManager.h"
#include "nq/test/Vst3Host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <unistd.h>

using namespace nq::te;

namespace
{
const juce::File crashBundle { NQ_TE_CRASH_BUNDLE };

/** A folder of this test program's own: two checkouts testing at once never meet. */
juce::File scanRoot()
{
    // The private home is made fresh for every test program and removed at its end.
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("nq-te-scan");
}

juce::File scanFolderWithGoodAndCrashingBundle (const juce::String& name)
{
    auto folder = scanRoot().getChildFile (name);
    folder.deleteRecursively();
    folder.createDirectory();
    auto good = nq::test::vst3BundleInBuildTree ("Brasko");
    EXPECT_TRUE (good.copyDirectoryTo (folder.getChildFile ("Brasko.vst3")));
    EXPECT_TRUE (crashBundle.copyDirectoryTo (folder.getChildFile ("NqTeCrash.vst3")));
    return folder;
}

/** An engine of the given name; unless `keepSettings`, without what an earlier engine of that
    name stored (a repeated test must find its bundles not blacklisted yet). */
std::unique_ptr<Engine> makeEngine (const juce::String& name, bool outOfProcess, bool keepSettings = false)
{
    if (!keepSettings)
        test::forgetEngineSettings (name);
    auto behaviour = std::make_unique<test::ManualDevicesBehaviour>();
    behaviour->outOfProcessScans = outOfProcess;
    auto engine = std::make_unique<Engine> (name, nullptr, std::move (behaviour));
    engine->getPluginManager().setScanWorkerExecutable (juce::File (NQ_TE_SCAN_WORKER));
    return engine;
}

juce::AudioPluginFormat& vst3Format (PluginManager& manager)
{
    for (auto* format : manager.pluginFormatManager.getFormats())
        if (format->getName() == "VST3")
            return *format;
    throw std::runtime_error ("no VST3 format");
}

juce::StringArray scanFolder (PluginManager& manager, const juce::File& folder, const juce::File& deadMansPedal)
{
    juce::PluginDirectoryScanner scanner (manager.knownPluginList, vst3Format (manager),
                                          juce::FileSearchPath (folder.getFullPathName()), true, deadMansPedal, true);
    juce::String name;
    while (scanner.scanNextFile (true, name))
    {
    }
    return scanner.getFailedFiles();
}

/** Scan workers this test program started and has not reaped: another program running
    the program's own scan at the same time (ctest --parallel) is not counted. */
int runningScanWorkers()
{
    const auto self = juce::String (::getpid());
    int count = 0;
    for (const auto& entry :
         juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        if (!entry.getFile().getFileName().containsOnly ("0123456789"))
            continue;
        // The parent's id is the second field after the command name in parentheses.
        auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
        auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", "");
        if (fields.size() > 1 && fields[1] == self)
            ++count;
    }
    return count;
}

/** Keeps what is logged while it is the current logger. */
struct CapturedLog : juce::Logger
{
    CapturedLog() { juce::Logger::setCurrentLogger (this); }
    ~CapturedLog() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override { lines.add (message); }
    juce::StringArray lines;
};

/** A folder holding one LV2 bundle that declares one plug-in (manifest only: nothing is loaded). */
juce::File lv2FolderWithPlugin (const juce::String& name, const juce::String& uri)
{
    auto folder = scanRoot().getChildFile (name);
    folder.deleteRecursively();
    const auto bundle = folder.getChildFile (name + ".lv2");
    EXPECT_TRUE (bundle.createDirectory());
    EXPECT_TRUE (bundle.getChildFile ("manifest.ttl")
                     .replaceWithText ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                       "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                                       "<" +
                                       uri + "> a lv2:Plugin ; doap:name \"" + name + "\" ; lv2:binary <" + name +
                                       ".so> .\n"));
    return folder;
}

/** Sets an environment variable for one test and puts back what was there. */
struct ScopedVariable
{
    ScopedVariable (const char* n, const juce::String& value) : name (n)
    {
        if (const char* old = std::getenv (name))
            previous = old;
        ::setenv (name, value.toRawUTF8(), 1);
    }
    ~ScopedVariable()
    {
        if (previous)
            ::setenv (name, previous->c_str(), 1);
        else
            ::unsetenv (name);
    }
    const char* name;
    std::optional<std::string> previous;
};

juce::StringArray namesOf (const juce::KnownPluginList& list)
{
    juce::StringArray names;
    for (auto& type : list.getTypes())
        names.add (type.name);
    return names;
}
} // namespace

TEST (PluginManager, HasVst3AndLv2FormatsAndAFormatManagerCreationFunction)
{
    auto engine = makeEngine ("NqTePluginFormats", false);
    auto& manager = engine->getPluginManager();
    juce::StringArray formats;
    for (auto* format : manager.pluginFormatManager.getFormats())
        formats.add (format->getName());
    EXPECT_EQ (formats, (juce::StringArray { "VST3", "LV2" }));
    EXPECT_FALSE (manager.usesSeparateProcessForScanning());

    juce::PluginDescription unknown;
    unknown.pluginFormatName = "VST3";
    unknown.fileOrIdentifier = "/nowhere/Missing.vst3";
    unknown.name = "Missing";
    juce::String error;
    EXPECT_EQ (manager.createNewPlugin (unknown, 48000.0, 256, error), nullptr);
    EXPECT_TRUE (error.isNotEmpty());
}

TEST (PluginManager, TheHostCanReplaceHowPluginsAreCreated)
{
    auto engine = makeEngine ("NqTePluginCreation", false);
    auto& manager = engine->getPluginManager();
    juce::PluginDescription seen;
    manager.createPluginInstance = [&] (const juce::PluginDescription& d, double, int,
                                        juce::String& message) -> std::unique_ptr<juce::AudioPluginInstance>
    {
        seen = d;
        message = "Unknown NQ plugin: " + d.name;
        return nullptr;
    };

    juce::PluginDescription builtIn;
    builtIn.pluginFormatName = "NQ";
    builtIn.name = "Nothing";
    juce::String error;
    EXPECT_EQ (manager.createNewPlugin (builtIn, 44100.0, 128, error), nullptr);
    EXPECT_EQ (seen.name, "Nothing");
    EXPECT_EQ (error, "Unknown NQ plugin: Nothing");
}

TEST (PluginScan, AChildProcessScanListsTheGoodBundleAndBlacklistsTheCrashingOne)
{
    auto folder = scanFolderWithGoodAndCrashingBundle ("outOfProcess");
    auto engine = makeEngine ("NqTeOutOfProcessScan", true);
    auto& manager = engine->getPluginManager();
    ASSERT_TRUE (manager.usesSeparateProcessForScanning());
    auto pedal = engine->getTemporaryFileManager().getTempDirectory().getChildFile ("PluginScanDeadMansPedal.txt");

    juce::PluginDescription builtIn;
    builtIn.pluginFormatName = "NQ";
    builtIn.name = "Gain";
    builtIn.fileOrIdentifier = "nq:42";
    manager.knownPluginList.addType (builtIn);

    auto failed = scanFolder (manager, folder, pedal);
    manager.knownPluginList.removeType (builtIn);

    // Still running: the crash happened in the child.
    EXPECT_EQ (namesOf (manager.knownPluginList), (juce::StringArray { "Brasko" }));
    EXPECT_TRUE (manager.knownPluginList.getBlacklistedFiles().contains (
        folder.getChildFile ("NqTeCrash.vst3").getFullPathName()));
    EXPECT_TRUE (failed.isEmpty());
    EXPECT_EQ (pedal.loadFileAsString().trim(), "");

    // The list is kept in the engine's settings and comes back next run,
    // without the host's own types, which it adds anew at every start.
    manager.knownPluginList.addType (builtIn);
    engine.reset();
    auto nextRun = makeEngine ("NqTeOutOfProcessScan", true, true);
    EXPECT_EQ (namesOf (nextRun->getPluginManager().knownPluginList), (juce::StringArray { "Brasko" }));
    EXPECT_TRUE (nextRun->getPluginManager().knownPluginList.getBlacklistedFiles().contains (
        folder.getChildFile ("NqTeCrash.vst3").getFullPathName()));

    // A later scan does not try the crashing bundle again.
    EXPECT_TRUE (scanFolder (nextRun->getPluginManager(), folder, pedal).isEmpty());
}

TEST (PluginScan, AFileLeftInTheDeadMansPedalIsBlacklistedWithoutLoadingIt)
{
    auto folder = scanFolderWithGoodAndCrashingBundle ("deadMansPedal");
    auto engine = makeEngine ("NqTeInProcessScan", false);
    auto& manager = engine->getPluginManager();
    auto crashing = folder.getChildFile ("NqTeCrash.vst3").getFullPathName();
    auto pedal = engine->getTemporaryFileManager().getTempDirectory().getChildFile ("PluginScanDeadMansPedal.txt");
    // As a scan that crashed on this bundle would have left it.
    ASSERT_TRUE (pedal.replaceWithText (crashing + "\n"));

    // Scanning in this process: loading the bundle would end the test program.
    scanFolder (manager, folder, pedal);

    EXPECT_EQ (namesOf (manager.knownPluginList), (juce::StringArray { "Brasko" }));
    EXPECT_TRUE (manager.knownPluginList.getBlacklistedFiles().contains (crashing));
}

TEST (PluginScan, ABundleThatHangsIsStoppedAfterTheTimeOutAndBlacklisted)
{
    auto folder = scanRoot().getChildFile ("hang");
    folder.deleteRecursively();
    ASSERT_TRUE (juce::File (NQ_TE_HANG_BUNDLE).copyDirectoryTo (folder.getChildFile ("NqTeHang.vst3")));
    auto engine = makeEngine ("NqTeHangingScan", true);
    auto& manager = engine->getPluginManager();
    manager.setScanTimeoutSeconds (2);
    auto pedal = engine->getTemporaryFileManager().getTempDirectory().getChildFile ("PluginScanDeadMansPedal.txt");
    CapturedLog log;

    scanFolder (manager, folder, pedal);

    EXPECT_EQ (manager.knownPluginList.getNumTypes(), 0);
    EXPECT_TRUE (manager.knownPluginList.getBlacklistedFiles().contains (
        folder.getChildFile ("NqTeHang.vst3").getFullPathName()));
    EXPECT_EQ (runningScanWorkers(), 0); // the hung worker was stopped, not left behind
    // The German line reaches the log as UTF-8 text, not as its bytes read one by one.
    EXPECT_TRUE (log.lines.contains (juce::String::fromUTF8 ("Plugin-Scan abgebrochen (Zeitüberschreitung): ") +
                                     folder.getChildFile ("NqTeHang.vst3").getFullPathName()))
        << log.lines.joinIntoString ("\n");
}

TEST (PluginScan, AWorkerThatCannotStartBlacklistsNothing)
{
    auto folder = scanFolderWithGoodAndCrashingBundle ("noWorker");
    auto engine = makeEngine ("NqTeNoWorker", true);
    auto& manager = engine->getPluginManager();
    manager.setScanWorkerExecutable (folder.getChildFile ("no-such-program"));
    auto pedal = engine->getTemporaryFileManager().getTempDirectory().getChildFile ("PluginScanDeadMansPedal.txt");

    auto failed = scanFolder (manager, folder, pedal);

    EXPECT_EQ (manager.knownPluginList.getNumTypes(), 0);
    EXPECT_TRUE (manager.knownPluginList.getBlacklistedFiles().isEmpty());
    EXPECT_EQ (failed.size(), 2);
}

TEST (PluginScan, OnlyTheWorkersOwnCommandLineStartsAScan)
{
    for (auto commandLine :
         { "", "--scan-plugins", "--bench-playback song.tracktionedit", "--nq-plugin-scan-worker=!!notbase64" })
        EXPECT_FALSE (PluginManager::startChildProcessPluginScan (commandLine)) << commandLine;
}

TEST (Lv2Scan, AScanListsOnlyThePluginsInsideTheFoldersAskedFor)
{
    const auto first = lv2FolderWithPlugin ("lv2-first", "urn:nq:test:first");
    const auto second = lv2FolderWithPlugin ("lv2-second", "urn:nq:test:second");
    Lv2Format format;

    EXPECT_EQ (format.searchPathsForPlugins (juce::FileSearchPath (first.getFullPathName()), true),
               juce::StringArray { "urn:nq:test:first" });
    // The first folder's plug-in is known by now, but it is not inside the second folder.
    EXPECT_EQ (format.searchPathsForPlugins (juce::FileSearchPath (second.getFullPathName()), true),
               juce::StringArray { "urn:nq:test:second" });
    EXPECT_TRUE (
        format
            .searchPathsForPlugins (juce::FileSearchPath (scanRoot().getChildFile ("lv2-none").getFullPathName()), true)
            .isEmpty());
}

TEST (Lv2Scan, TheFoldersToSearchComeFromLv2PathWhenItIsSet)
{
    const auto first = lv2FolderWithPlugin ("lv2-path-first", "urn:nq:test:path-first");
    const auto second = lv2FolderWithPlugin ("lv2-path-second", "urn:nq:test:path-second");
    ScopedVariable path ("LV2_PATH", first.getFullPathName() + ":" + second.getFullPathName());
    Lv2Format format;

    const auto folders = format.getDefaultLocationsToSearch();
    ASSERT_EQ (folders.getNumPaths(), 2);
    EXPECT_EQ (folders[0], first);
    EXPECT_EQ (folders[1], second);

    auto found = format.searchPathsForPlugins (folders, true);
    found.sort (false);
    EXPECT_EQ (found, (juce::StringArray { "urn:nq:test:path-first", "urn:nq:test:path-second" }));
    // A format made afresh, as in a scan worker, already knows the plug-ins met through the variable.
    Lv2Format worker;
    juce::OwnedArray<juce::PluginDescription> types;
    worker.findAllTypesForFile (types, "urn:nq:test:path-second");
    ASSERT_EQ (types.size(), 1);
    EXPECT_EQ (types[0]->fileOrIdentifier, "urn:nq:test:path-second");
}
