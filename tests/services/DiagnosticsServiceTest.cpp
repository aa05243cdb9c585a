#include "nq/test/EngineContextFixture.h"

#include "nq/engine/EngineContext.h"
#include "nq/services/DiagnosticsService.h"
#include "nq/services/project/ProjectService.h"
#include "nq/te/hosting/PluginManager.h"
#include "nq/te/model/TrackUtilities.h"

#include "nq/test/ScratchFolder.h"

#include <gtest/gtest.h>

using nq::services::DiagnosticsService;

namespace
{
// Files named "<prefix>-<n>" whose modification time grows with n.
void fillFolder (const juce::File& folder, const juce::String& prefix, int count)
{
    folder.createDirectory();
    const auto base = juce::Time::getCurrentTime() - juce::RelativeTime::hours (2);
    for (int i = 0; i < count; ++i)
    {
        auto file = folder.getChildFile (prefix + "-" + juce::String (i).paddedLeft ('0', 2) + ".txt");
        file.replaceWithText (prefix + " " + juce::String (i));
        file.setLastModificationTime (base + juce::RelativeTime::minutes (i));
    }
}

juce::StringArray entriesOf (const juce::File& zipFile)
{
    juce::ZipFile zip (zipFile);
    juce::StringArray names;
    for (int i = 0; i < zip.getNumEntries(); ++i)
        names.add (zip.getEntry (i)->filename);
    return names;
}
} // namespace

class DiagnosticsServiceTest : public nq::test::EngineContextFixture
{
protected:
    nq::test::ScratchFolder folder;
    nq::services::ProjectService project { *context };
    DiagnosticsService diagnostics { *context, project, { folder / "Logs", folder / "Haenger", folder / "Absturz" } };
};

TEST_F (DiagnosticsServiceTest, ArchiveHoldsTheSystemTextAndTheNewestFiveOfEachFolder)
{
    struct Case
    {
        const char* name;
        int logs, hangs, crashes;
        juce::StringArray expected;
    };
    const Case cases[] {
        { "nothing but the system text", 0, 0, 0, { "System.txt" } },
        { "twelve logs give the five newest, newest first",
          12,
          0,
          1,
          { "System.txt", "Logs/log-11.txt", "Logs/log-10.txt", "Logs/log-09.txt", "Logs/log-08.txt", "Logs/log-07.txt",
            "Absturz/crash-00.txt" } },
        { "all three folders in their order",
          2,
          2,
          2,
          { "System.txt", "Logs/log-01.txt", "Logs/log-00.txt", "Haenger/hang-01.txt", "Haenger/hang-00.txt",
            "Absturz/crash-01.txt", "Absturz/crash-00.txt" } },
    };

    for (const auto& c : cases)
    {
        for (const auto& f :
             { diagnostics.getFolders().logs, diagnostics.getFolders().hangs, diagnostics.getFolders().crashes })
            f.deleteRecursively();
        if (c.logs > 0)
            fillFolder (diagnostics.getFolders().logs, "log", c.logs);
        if (c.hangs > 0)
            fillFolder (diagnostics.getFolders().hangs, "hang", c.hangs);
        else
            diagnostics.getFolders().hangs.createDirectory(); // an empty folder adds nothing
        if (c.crashes > 0)
            fillFolder (diagnostics.getFolders().crashes, "crash", c.crashes);
        diagnostics.getFolders().logs.getChildFile ("sub").createDirectory();

        const auto target = folder / "report.zip";
        ASSERT_TRUE (diagnostics.exportReport (target, "1.2.3 (beta, abc)")) << c.name;
        EXPECT_EQ (entriesOf (target), c.expected) << c.name;
    }

    juce::ZipFile zip (folder / "report.zip");
    std::unique_ptr<juce::InputStream> system (zip.createStreamForEntry (0));
    ASSERT_NE (system, nullptr);
    EXPECT_TRUE (system->readEntireStreamAsString().startsWith ("Tolvane 1.2.3 (beta, abc)\nErstellt: "));
}

TEST_F (DiagnosticsServiceTest, DescriptionWithoutDeviceOrProjectEndsWithThoseLines)
{
    const auto text = diagnostics.describeSystem ("9.9");
    const auto plugins = juce::String (context->getEngine().getPluginManager().knownPluginList.getNumTypes());
    if (context->getAudioDeviceManager().getCurrentAudioDevice() == nullptr)
    {
        EXPECT_TRUE (text.endsWith (juce::String::fromUTF8 ("Audiogerät: keins aktiv\nBekannte Plugins: ") + plugins +
                                    juce::String::fromUTF8 ("\n\nProjekt: keins geöffnet\n")))
            << text;
    }
    EXPECT_TRUE (text.contains ("\nJUCE v"));

    ASSERT_TRUE (project.createProject (folder.get(), "Song"));
    const auto withProject = diagnostics.describeSystem ("9.9");
    EXPECT_TRUE (withProject.endsWith ("Projekt: " + project.getEditFile().getFullPathName() +
                                       "\nSpuren: " + juce::String (nq::te::getAllTracks (*project.getEdit()).size()) +
                                       "\n" + juce::String::fromUTF8 ("Ungespeicherte Änderungen: nein\n")))
        << withProject;
}

TEST_F (DiagnosticsServiceTest, AnUnwritableTargetFailsAndASecondExportReplacesTheFirst)
{
    const auto blocked = juce::File ("/proc/nq-no-such-folder/report.zip");
    const auto failed = diagnostics.exportReport (blocked, "v");
    ASSERT_FALSE (failed);
    EXPECT_EQ (failed.error().code, nq::core::ErrorCode::fileAccess);
    EXPECT_EQ (failed.error().message, "Could not write the diagnostics report: " +
                                           blocked.getFullPathName().toStdString() + " (the folder does not exist)");

    const auto target = folder / "report.zip";
    target.replaceWithText ("not a zip");
    ASSERT_TRUE (diagnostics.exportReport (target, "v"));
    EXPECT_EQ (entriesOf (target)[0], "System.txt");
    ASSERT_TRUE (diagnostics.exportReport (target, "v"));
    EXPECT_EQ (entriesOf (target)[0], "System.txt");
}
