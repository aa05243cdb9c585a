#include "nq/test/LocalHttpServer.h"
#include "ServicesFixture.h"

#include "nq/services/content/ArchiveExtraction.h"
#include "nq/services/content/ContentService.h"
#include "nq/test/FullDisk.h"
#include "nq/test/ScratchFolder.h"

#include <optional>

using nq::core::ErrorCode;
using nq::services::ContentPackage;
using nq::services::ContentService;

namespace
{
juce::MemoryBlock randomBytes (size_t size, juce::int64 seed = 1)
{
    juce::MemoryBlock block (size);
    juce::Random random (seed);
    random.fillBitsRandomly (block.getData(), size);
    return block;
}

/** A ZIP archive of (stored name, content) entries, deflated. */
juce::MemoryBlock zipOf (std::vector<std::pair<juce::String, juce::MemoryBlock>> entries,
                         std::vector<juce::File> files = {})
{
    juce::ZipFile::Builder builder;
    for (auto& [name, content] : entries)
        builder.addEntry (new juce::MemoryInputStream (content, true), 6, name, juce::Time::getCurrentTime());
    for (auto& f : files)
        builder.addFile (f, 6, f.getFileName());
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

juce::MemoryBlock text (const juce::String& s) { return { s.toRawUTF8(), s.getNumBytesAsUTF8() }; }

/** Makes an archive's single entry claim a different unpacked size (local and central header). */
void patchDeclaredSize (juce::MemoryBlock& zip, juce::uint32 size)
{
    auto* bytes = static_cast<juce::uint8*> (zip.getData());
    const auto put = [] (juce::uint8* at, juce::uint32 value)
    {
        for (int b = 0; b < 4; ++b)
            at[b] = (juce::uint8) (value >> (8 * b));
    };
    for (size_t i = 0; i + 46 < zip.getSize(); ++i)
    {
        const auto signature = juce::ByteOrder::littleEndianInt (bytes + i);
        if (signature == 0x04034b50)
            put (bytes + i + 22, size);
        else if (signature == 0x02014b50)
            put (bytes + i + 24, size);
    }
}

juce::StringArray namesOf (const std::vector<nq::services::ContentInstrument>& instruments)
{
    juce::StringArray names;
    for (auto& i : instruments)
        names.add (i.name + "|" + i.group);
    return names;
}
} // namespace

class ContentServiceTest : public ::testing::Test
{
protected:
    ContentService serviceFor (juce::int64 sizeBytes, const juce::String& path = "/pkg.zip")
    {
        return ContentService (contentFolder(), { { "pkg", "Package", "d", server.urlFor (path), "CC0", sizeBytes } });
    }
    juce::File contentFolder() const { return scratch / "Content"; }
    juce::File packageFolder() const { return contentFolder().getChildFile ("pkg"); }

    /** Nothing of the package is left: no folder, no download. */
    void expectNothingLeft()
    {
        EXPECT_FALSE (packageFolder().exists());
        EXPECT_FALSE (contentFolder().getChildFile ("pkg.download.zip").exists());
    }

    nq::test::ScratchFolder scratch;
    nq::test::LocalHttpServer server;
};

TEST_F (ContentServiceTest, InstallUnpacksReportsProgressAndIsDoneOnce)
{
    server.serve ("/pkg.zip", { 200, zipOf ({ { "Lib/a.sfz", text ("<region> sample=a.wav") },
                                              { "Lib/Strings/Violin/b.sfz", text ("x") },
                                              { "Lib/readme.txt", randomBytes (200000) } }) });
    auto service = serviceFor (1000000);
    std::vector<float> progress;
    auto result = service.install ("pkg", [&] (float p) { progress.push_back (p); }, {});
    ASSERT_TRUE (result) << nq::test::messageOf (result);
    EXPECT_TRUE (service.isInstalled ("pkg"));
    EXPECT_TRUE (packageFolder().getChildFile ("Lib/Strings/Violin/b.sfz").existsAsFile());
    EXPECT_FALSE (contentFolder().getChildFile ("pkg.download.zip").exists());
    const auto marker = juce::JSON::parse (packageFolder().getChildFile ("nq-package.json").loadFileAsString());
    EXPECT_EQ (marker["id"].toString(), "pkg");
    EXPECT_TRUE (packageFolder().getChildFile ("nq-package.json").loadFileAsString().contains ("\r\n"));

    ASSERT_FALSE (progress.empty());
    EXPECT_TRUE (std::is_sorted (progress.begin(), progress.end()));
    EXPECT_FLOAT_EQ (progress.back(), 1.0f);

    const auto requests = server.getRequestCount();
    EXPECT_TRUE (service.install ("pkg", {}, {}));
    EXPECT_EQ (server.getRequestCount(), requests) << "an installed package is not downloaded again";

    auto instruments = service.getInstruments();
    EXPECT_EQ (namesOf (instruments), juce::StringArray ("a|Lib", "b|Lib/Strings/Violin"));
    EXPECT_EQ (instruments[0].libraryId, "pkg");
    EXPECT_EQ (instruments[0].libraryName, "Package");

    ASSERT_TRUE (service.remove ("pkg"));
    EXPECT_FALSE (packageFolder().exists());
    EXPECT_EQ (nq::test::messageOf (service.remove ("pkg")), "The package is not installed.");
    EXPECT_EQ (nq::test::messageOf (service.remove ("other")), "Package not found.");
    EXPECT_EQ (nq::test::messageOf (service.install ("other", {}, {})), "Package not found.");
}

TEST_F (ContentServiceTest, WithoutContentLengthProgressUsesTheCatalogueSize)
{
    // The archive (about 3 KB, incompressible) is larger than the catalogue claims.
    server.serve ("/pkg.zip", { 200, zipOf ({ { "a.sfz", randomBytes (3000) } }), false });
    auto service = serviceFor (1000);
    std::vector<float> progress;
    ASSERT_TRUE (service.install ("pkg", [&] (float p) { progress.push_back (p); }, {}));
    ASSERT_GE (progress.size(), 2u);
    for (size_t i = 0; i + 1 < progress.size(); ++i)
        EXPECT_LE (progress[i], 0.9f);
    EXPECT_FLOAT_EQ (progress.back(), 1.0f);
}

TEST_F (ContentServiceTest, FailedDownloadsLeaveNothingBehind)
{
    auto service = serviceFor (1000000, "/missing.zip");
    auto missing = service.install ("pkg", {}, {});
    ASSERT_FALSE (missing);
    EXPECT_EQ (missing.error().code, ErrorCode::fileAccess);
    EXPECT_EQ (nq::test::messageOf (missing), "Download not possible (404): " + server.urlFor ("/missing.zip"));
    expectNothingLeft();

    server.serve ("/text.zip", { 200, text ("this is no archive") });
    auto notZip = serviceFor (1000000, "/text.zip").install ("pkg", {}, {});
    EXPECT_EQ (nq::test::messageOf (notZip), "The archive is empty or not a ZIP file.");
    expectNothingLeft();

    server.serve ("/big.zip", { 200, zipOf ({ { "big.bin", randomBytes (2000000) } }) });
    int asked = 0;
    auto cancelled = serviceFor (10000000, "/big.zip").install ("pkg", {}, [&] { return ++asked > 2; });
    ASSERT_FALSE (cancelled);
    EXPECT_EQ (cancelled.error().code, ErrorCode::cancelled);
    EXPECT_EQ (nq::test::messageOf (cancelled), "Download cancelled.");
    expectNothingLeft();

    bool extracting = false;
    auto stopped = serviceFor (10000000, "/big.zip")
                       .install (
                           "pkg", [&] (float p) { extracting = extracting || p >= 0.9f; }, [&] { return extracting; });
    ASSERT_FALSE (stopped);
    EXPECT_EQ (stopped.error().code, ErrorCode::cancelled);
    EXPECT_EQ (nq::test::messageOf (stopped), "Installation cancelled.");
    expectNothingLeft();
}

TEST_F (ContentServiceTest, ArchivesThatWouldWriteElsewhereOrFillTheDiskAreRefused)
{
    const auto outside = scratch / "outside";
    ASSERT_TRUE (outside.createDirectory());
    const auto absoluteTarget = outside.getChildFile ("absolute.txt");
    const auto link = scratch / "links/escape";
    ASSERT_TRUE (link.getParentDirectory().createDirectory());
    ASSERT_TRUE (outside.createSymbolicLink (link, true));

    auto inflating = zipOf ({ { "zeros.bin", juce::MemoryBlock (64 * 1024 * 1024, true) } });
    patchDeclaredSize (inflating, 1024);
    auto shortEntry = zipOf ({ { "short.bin", randomBytes (5000) } });
    patchDeclaredSize (shortEntry, 9000);
    auto gigabyteClaim = zipOf ({ { "zeros.bin", juce::MemoryBlock (4096, true) } });
    patchDeclaredSize (gigabyteClaim, 1u << 30);

    struct Case
    {
        const char* what;
        juce::MemoryBlock archive;
        juce::int64 sizeBytes = 1000000;
        bool linkInPackageFolder = false;
    };
    std::vector<Case> cases;
    cases.push_back ({ "escaping path", zipOf ({ { "ok.sfz", text ("x") }, { "../x.txt", text ("escaped") } }) });
    cases.push_back ({ "absolute path", zipOf ({ { absoluteTarget.getFullPathName(), text ("escaped") } }) });
    cases.push_back ({ "link entry", zipOf ({}, { link }) });
    cases.push_back ({ "through a link in the package folder", zipOf ({ { "data/through.txt", text ("escaped") } }),
                       1000000, true });
    cases.push_back ({ "inflates beyond its declared size", inflating, 1024 * 1024 });
    cases.push_back ({ "declared total over the bound", zipOf ({ { "a.bin", randomBytes (5000) } }), 1000 });
    cases.push_back ({ "a gigabyte declared", gigabyteClaim });
    cases.push_back ({ "entry shorter than declared (damaged data)", shortEntry });

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        server.serve ("/evil.zip", { 200, c.archive });
        if (c.linkInPackageFolder)
        {
            ASSERT_TRUE (packageFolder().createDirectory());
            ASSERT_TRUE (outside.createSymbolicLink (packageFolder().getChildFile ("data"), true));
        }
        auto result = serviceFor (c.sizeBytes, "/evil.zip").install ("pkg", {}, {});
        ASSERT_FALSE (result);
        EXPECT_EQ (result.error().code, ErrorCode::fileAccess);
        EXPECT_TRUE (nq::test::messageOf (result).startsWith ("Extraction failed: ")) << nq::test::messageOf (result);
        expectNothingLeft();
        EXPECT_EQ (outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        EXPECT_FALSE ((scratch / "x.txt").exists());
        EXPECT_TRUE (outside.isDirectory()) << "cleaning up follows no link";
    }
}

TEST (ArchiveExtraction, FuzzedArchivesEndWithNothingOutsideTheFolder)
{
    // Found by fuzzing: checking one archive's entries against the folder recursed until the stack ran
    // out; another's entry name, not UTF-8, was read past its end.
    const char* const archives[] = {
        "UEsDBAoAAAgIAAAAIVyXzyq8SAAAAFAAAAAMAAAAcGFja2FnZS5qc29uq1bKTFGyUkpJzc1X0lHKS8xNBfJcILyy1KLizPw8oICh"
        "noGeAVAkLTMntVjJKlopKT8lM7VYH0hVxhfnJRal6mUVA1XG1gIAUEsDBAoAAAgIAAAAIVyDVuqYUQEAAAkKAAAWAAAAYm9kaWVz"
        "L2JvZHlfc25hcmUuanNvbu1U0WqDMBT9FclzGTHTUfY2GH0e22PpQxpvaagmLkY2J/777o3taMfWVnyTIsTce3KOeDzXlpUaFLDH"
        "iFVGOmAz3Nja9a2F/vS1g2htsyYgsihzeJWe0GTOOcdmYTOosF62bOPgvQajGjsF53cEZ0Fk8wLuDZQ1GQJpaIN0efNMGLbwZDWL"
        "TvnJSP7DSP58JD/mYwXGOhiPtTAe6uEKm1/WHOKgTeVdXYDxFCaFd3AUo50OIixDkGpjfU+5n5NuglKktNV+L1TaD2TSM0SKQAly"
        "FyoqCq3oVMtUbisIO0qp9nVG1RLF8Ni16+rwWk+/NAJ8fiHuOre2GEZxuhr4kHIrB1N+LMOvzDbS/WmU6F0Ycpu8YSLtujAZhxDG"
        "Ift7vC8uZzAm4QvLxK2Mwx/m3+zdhvR4SE8jlxxHTlwZOUG6F5aJOynORu42k2Emu26F1zdQSwMECgAACAgAAAAhXOJD+HgvAAAA"
        "MQAAABwAAABtZWFzdXJlZC9tZWFzdXJlZF9zbmFyZS5qc29uq1YqzurwWk+/NAJ8fiHuOre2GEZxuhr4kHIrB1N+LMOvzDbS/WmU"
        "6F0Ycpu8YSLtujAZhxDGIft7vC8uZzAm4QvLxK2Mwx/m3+zdhvR4SE8jlxxHTlwZOUG6F5aJOynORu42k2Emu26F1zdQSwMECgAA"
        "CAgAAAAhXOJD+HgvAAAAMQAAABwAAABtd3AUo50OIixDkGpjfU+5n5NuglKktNV+L1TaD2TSM0SKQAlyFyoqCq3oVMtUbisIO0qp"
        "9nVG1RLF8Ni16+rwWk+/NAJ8fiHuOre2GEZxuhr4kHIrB1N+LMOvzDbS/WmU6F0Ycpu84SLtujAZhxDGIft7vC8uZzAm4QvLxK2M"
        "wx/m3+zdhvR4SE8jlxxHTlwZOUG6F5aJOynORu42k2Emu26F1zdQSwMECgAACAgAAAAhXOJD+HgvAAAAcBIAAAAQAAAACgAAAAAA"
        "AAAAAAAAAABgAgAAcmVhZG1lLnR4dFBLBQYAAAAABAAEAAABAACaAgAAAAA=",
        "UEsDBAoAAAgIAAAAIVyXzyq8SAAAAFAAAAAMAAAAcGFja2FnZS5qc29uq1bKTFGyUkpJzc1X0lHKS8xNBfJcILyy1KLizPw8oICh"
        "noGeAVAkLTMntVjJKlopKT8lM7VYH0hVxhfnJRal6mUVA1XG1gIAUEsDBAoAAAgIAAAAIVyDVuqYUQEAAAkKAAAWAAAAYm9kaWVz"
        "L2JvZHlfc25hcmUuanNvbu1U0WqDMBT9FclzGTHTUfY2GH0e22PpQxpvaagmLkY2J/777o3taMfWVnyTIsTce3KOeDzXlpUaFLDH"
        "iFVGOmAz3Nja9a2F/vS1g2htsyYgsihzeJWe0GTOOcdmYTOosF62bOPgvQajGiwF53cEZ6Bk8wLuDZQ1GQJpaIN0efNMK8NTfq/M"
        "NtL9aZToXRhym7xhIu26MBmHEMYh+3u8Ly5nMCbhC8vE84zDH+bf7N2G9HhITyOXHEdOXBk4QboXlok7Kc5G7jaTYSa7boXXN1BL"
        "AwQKAAAACAgAIQBc4kP4eC8AAAAxAAAAHAAAAG1lYXN1cmVkL21lYXN1cmVkX3NuYXJlLmpzb26rVirOLy1KTlWyUkpJzc1X0lGq"
        "ys9LLVayiq5WyssvAYobW+goZWiWgIRia2NrAVBLAwQKAAAICAAAACFcXE7ncBIAAAAQAAAACgAAAHJlYWRtZS50eHRzVCjOTczJ"
        "USg7TM5OTE/VAwBQSwECFAAKAAAICAAAACFcl88qvEgAAABQAAAADAAAAAAAAAAAAAAAAAAAAAAAcGFja2FnZS5qc29uUEsBAhQA"
        "CgAACAgAAAAhXINW6phRAQAACQoAABYAAAAAAAAAAAAAcgAAAAAAAGJvZGllcy9ib6J5X3NuYXJlLmpzb25QSwECFAAKAAAICAAA"
        "ACFc4kP4eC8AAAAxAAAAHAAAAAAAAAAAAAAAAAD3AQAAbWVhc3VyZWQvbWVhc3VyZWRfc25hK8NTfq/MNtL9aZToAAAAAAoICAAA"
        "IVxcTudwEgAAABAAAAAKAAAAAAAAAAAAAAAAAGACAAByZWFkbWUudHh0UEsFBgAAAAAEAAQAAAEAAJoCAAAAAA==",
    };
    for (const auto* base64 : archives)
    {
        juce::MemoryOutputStream bytes;
        ASSERT_TRUE (juce::Base64::convertFromBase64 (bytes, base64));
        const nq::test::ScratchFolder scratch ("fuzzedZip");
        const auto target = scratch.get().getChildFile ("pkg");
        ASSERT_TRUE (target.createDirectory());
        juce::MemoryInputStream stream (bytes.getData(), bytes.getDataSize(), false);
        juce::ZipFile archive (stream);
        ASSERT_GT (archive.getNumEntries(), 0);
        nq::services::extractArchive (archive, target, 1 << 20, {}, {});
        EXPECT_EQ (scratch.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    }
}

TEST_F (ContentServiceTest, AMarkerThatCannotBeWrittenFailsTheInstallation)
{
    server.serve ("/pkg.zip",
                  { 200, zipOf ({ { "a.sfz", text ("x") }, { "nq-package.json/inner.txt", text ("x") } }) });
    auto service = serviceFor (1000000);
    auto result = service.install ("pkg", {}, {});
    ASSERT_FALSE (result);
    EXPECT_EQ (result.error().code, ErrorCode::fileAccess);
    EXPECT_EQ (nq::test::messageOf (result),
               "File is not writable: " + packageFolder().getChildFile ("nq-package.json").getFullPathName() +
                   " (a folder of that name is in the way)");
    EXPECT_FALSE (service.isInstalled ("pkg"));
    expectNothingLeft();
}

TEST_F (ContentServiceTest, UserFoldersAreListedCheckedAndStored)
{
    auto service = serviceFor (1000);
    ASSERT_TRUE (contentFolder().createDirectory());
    const auto list = contentFolder().getChildFile ("user-libraries.json");
    for (auto* content : { "{}", "[\"relative/path\"]", "nonsense", "" })
    {
        list.replaceWithText (content);
        EXPECT_TRUE (service.getUserFolders().empty()) << content;
    }

    const auto mine = scratch / "Mine";
    ASSERT_TRUE (mine.getChildFile ("Sub").createDirectory());
    EXPECT_EQ (nq::test::messageOf (service.addUserFolder (scratch / "nothing")),
               "Folder not found: " + (scratch / "nothing").getFullPathName());
    ASSERT_TRUE (contentFolder().getChildFile ("pkg").createDirectory());
    for (auto f : { contentFolder(), contentFolder().getChildFile ("pkg") })
    {
        auto refused = service.addUserFolder (f);
        EXPECT_EQ (refused.error().code, ErrorCode::invalidRequest);
        EXPECT_EQ (nq::test::messageOf (refused),
                   "This folder belongs to the Content Manager. Choose a folder of your own.");
    }

    ASSERT_TRUE (service.addUserFolder (mine));
    ASSERT_TRUE (service.addUserFolder (mine.getChildFile ("Sub")));
    const auto textBefore = list.loadFileAsString();
    ASSERT_TRUE (service.addUserFolder (mine));
    EXPECT_EQ (list.loadFileAsString(), textBefore) << "a listed folder is not added again";
    EXPECT_EQ (service.getUserFolders(), (std::vector<juce::File> { mine, mine.getChildFile ("Sub") }));
    EXPECT_TRUE (textBefore.contains ("\r\n"));

    ASSERT_TRUE (service.removeUserFolder (mine));
    EXPECT_EQ (nq::test::messageOf (service.removeUserFolder (mine)), "The folder is not in the list.");
    EXPECT_EQ (service.getUserFolders(), (std::vector<juce::File> { mine.getChildFile ("Sub") }));

    // A folder where the list file must go makes storing fail.
    list.deleteFile();
    ASSERT_TRUE (list.getChildFile ("inside").create());
    EXPECT_EQ (nq::test::messageOf (service.storeUserFolders ({ mine })),
               "File is not writable: " + list.getFullPathName() + " (a folder of that name is in the way)");
}

TEST_F (ContentServiceTest, InstrumentsAreFoundOnceInNaturalOrder)
{
    auto service = serviceFor (1000);
    const auto mine = scratch / "My Library";
    for (auto* path :
         { "Piano 10.sfz", "piano 2.sfz", "Organ.sfz", "Strings/Violin/Solo.sfz", "Strings/notes.txt", "upper.SFZ" })
    {
        mine.getChildFile (path).getParentDirectory().createDirectory();
        mine.getChildFile (path).replaceWithText ("<region>");
    }
    // A link back up: followed, but each file is still found once.
    ASSERT_TRUE (mine.createSymbolicLink (mine.getChildFile ("Strings/loop"), true));
    ASSERT_TRUE (service.addUserFolder (mine));

    auto instruments = service.getInstruments();
    EXPECT_EQ (namesOf (instruments), juce::StringArray ("Organ|", "piano 2|", "Piano 10|", "Solo|Strings/Violin"));
    EXPECT_EQ (instruments[0].libraryId, "user:" + mine.getFullPathName());
    EXPECT_EQ (instruments[0].libraryName, "My Library");
    EXPECT_TRUE (ContentService::isUserLibrary (instruments[0].libraryId));
    EXPECT_EQ (service.getNumInstruments (mine), 4);
    EXPECT_EQ (service.getNumInstruments (mine.getChildFile ("Organ.sfz")), 0);

    const auto linkedLibrary = scratch / "Linked";
    ASSERT_TRUE (mine.createSymbolicLink (linkedLibrary, true));
    ASSERT_TRUE (service.addUserFolder (linkedLibrary));
    EXPECT_EQ (service.getInstruments().size(), 8u) << "a linked library is followed";
    ASSERT_TRUE (mine.getChildFile ("Strings").deleteRecursively());
    ASSERT_TRUE (mine.deleteRecursively());
    EXPECT_TRUE (service.getInstruments().empty()) << "vanished folders contribute nothing";
}

// A package installed again over an earlier copy: an entry stopped half-way (a cancel, as a kill would
// stop it, or a disk that fills) leaves the earlier file whole, never a half file that looks installed,
// and no temporary beside it.
TEST (ArchiveExtraction, AnEntryStoppedHalfWayLeavesTheEarlierFileAndNoHalfOne)
{
    const auto big = randomBytes (200000, 7);
    const auto archiveBytes = zipOf ({ { "a.txt", text ("first") }, { "big.bin", big } });
    struct Case
    {
        const char* what;
        bool cancel;
        std::string reason;
    };
    for (const auto& c : { Case { "cancelled in the entry", true, {} },
                           Case { "the disk fills in the entry", false, "the disk is full" } })
    {
        SCOPED_TRACE (c.what);
        const nq::test::ScratchFolder scratch ("halfEntry");
        const auto target = scratch.get().getChildFile ("pkg");
        ASSERT_TRUE (target.createDirectory());
        ASSERT_TRUE (target.getChildFile ("big.bin").replaceWithText ("the earlier copy"));
        juce::MemoryInputStream stream (archiveBytes, false);
        juce::ZipFile archive (stream);

        // asked before each entry and each chunk: after the first entry, once big.bin's first chunk is written
        int askedSinceFirstEntry = -1;
        const auto shouldCancel = [&] { return c.cancel && askedSinceFirstEntry >= 0 && ++askedSinceFirstEntry >= 3; };
        std::optional<nq::test::FullDisk> full;
        if (!c.cancel)
            full.emplace (100000);
        const auto outcome = nq::services::extractArchive (
            archive, target, 1 << 20, shouldCancel, [&] (int done) { askedSinceFirstEntry = done == 1 ? 0 : -1; });
        full.reset();

        ASSERT_FALSE (outcome.has_value());
        EXPECT_EQ (outcome.error().code, c.cancel ? nq::core::ErrorCode::cancelled : nq::core::ErrorCode::fileAccess);
        if (!c.cancel)
        {
            EXPECT_NE (outcome.error().message.find (c.reason), std::string::npos) << outcome.error().message;
        }
        EXPECT_EQ (target.getChildFile ("big.bin").loadFileAsString(), "the earlier copy");
        EXPECT_EQ (target.getChildFile ("a.txt").loadFileAsString(), "first");
        EXPECT_EQ (
            target.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 2)
            << "nothing else";
        EXPECT_EQ (target.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2) << "no temporary";
    }
}
