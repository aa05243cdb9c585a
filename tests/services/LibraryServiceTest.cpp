/*
 * Checks the library, which presents SFZ files, plug-ins and user presets as one list of entries
 * with tags and favourites. The fixture stacks the services the library draws on and lays out SFZ
 * files in a user folder and in a package folder. The tests change entries through the library,
 * then read back the list, the search results and the JSON file that keeps the changes. Entries
 * are addressed by prefixed ids: "sfz:" with a full path, "plugin:" with a plug-in identifier,
 * "preset:" with a plug-in identifier, a bar and the preset's name.
 */
#include "ServicesFixture.h"

#include "nq/services/content/ContentService.h"
#include "nq/services/content/LibraryService.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/services/tracks/SamplerService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/te/model/TrackUtilities.h"

using nq::services::LibraryItem;
using nq::services::LibraryService;

class LibraryServiceTest : public nq::test::ServicesTest
{
protected:
    // The base set-up comes first because the project service, context and folder are used right
    // after it. Each later service is handed some of those built before it, so the order of the
    // lines matters.
    void SetUp() override
    {
        ServicesTest::SetUp();
        tracks = std::make_unique<nq::services::TrackService> (*projectService);
        plugins = std::make_unique<nq::services::PluginService> (*context, *projectService);
        sampler = std::make_unique<nq::services::SamplerService> (*projectService, *tracks, *plugins);
        // The package's files are written by hand below, under its id "pkg"; no test here asks for
        // its download. Its name, "Grand Package", is what shows up as tag and detail.
        content = std::make_unique<nq::services::ContentService> (
            folder / "Content", std::vector<nq::services::ContentPackage> {
                                    { "pkg", "Grand Package", "d", "http://127.0.0.1:1/x.zip", "CC0", 1 } });
        library =
            std::make_unique<LibraryService> (*plugins, *content, *sampler, *tracks, folder / "data/Bibliothek.json");

        // The names mix case and numbers to test sorting, and the folders differ in depth to test
        // which levels become tags.
        for (auto* path : { "Mine/Piano 10.sfz", "Mine/piano 2.sfz", "Mine/Keys/Electric/Organ.sfz",
                            "Content/pkg/Top/Strings/Cello.sfz", "Content/pkg/Top/Solo Violin.sfz" })
        {
            (folder / path).getParentDirectory().createDirectory();
            (folder / path).replaceWithText ("<region>");
        }
        (folder / "Content/pkg/nq-package.json").replaceWithText ("{}");
        EXPECT_TRUE (content->addUserFolder (folder / "Mine"));
    }
    // Takes the services down in the reverse order of SetUp, so none outlives one it was given;
    // the project goes last.
    void TearDown() override
    {
        library.reset();
        content.reset();
        sampler.reset();
        plugins.reset();
        tracks.reset();
        ServicesTest::TearDown();
    }

    /** The SFZ items only: plug-ins depend on what the engine knows. */
    std::vector<LibraryItem> sfzItems (const std::vector<LibraryItem>& items) const
    {
        std::vector<LibraryItem> result;
        for (auto& i : items)
            if (i.kind == LibraryItem::sfz)
                result.push_back (i);
        return result;
    }
    // Keeps the order of the given list, so comparing with an expected array checks the sorting as
    // well as the contents.
    juce::StringArray names (const std::vector<LibraryItem>& items) const
    {
        juce::StringArray n;
        for (auto& i : sfzItems (items))
            n.add (i.name);
        return n;
    }
    // Builds the id the library should give to a file below the test folder. The path must be the
    // full one, so ids can't be written as constants.
    juce::String idOf (const juce::String& relativePath) const
    {
        return "sfz:" + (folder / relativePath).getFullPathName();
    }

    std::unique_ptr<nq::services::TrackService> tracks;
    std::unique_ptr<nq::services::PluginService> plugins;
    std::unique_ptr<nq::services::SamplerService> sampler;
    std::unique_ptr<nq::services::ContentService> content;
    std::unique_ptr<LibraryService> library;
};

TEST_F (LibraryServiceTest, ItemsCarryAutomaticTagsAndSortNaturally)
{
    const auto items = sfzItems (library->getItems());
    // "piano 2" comes before "Piano 10" because case is ignored and the digits compare as numbers;
    // by plain characters "1" would put 10 first.
    EXPECT_EQ (names (items), juce::StringArray ("Cello", "Organ", "piano 2", "Piano 10", "Solo Violin"));
    // The branches by name check nothing if the entry is absent; the comparison above is what
    // fails then.
    for (auto& item : items)
    {
        EXPECT_FALSE (item.favourite) << "no library file yet";
        if (item.name == "Organ")
        {
            EXPECT_EQ (item.tags, juce::StringArray ("Library", "Mine", "Keys", "Electric"))
                << "a user folder's groups all count";
        }
        if (item.name == "Cello")
        {
            // For Content/pkg/Top/Strings/Cello.sfz the package's name takes the place of "pkg",
            // "Top" is dropped and "Strings" stays.
            EXPECT_EQ (item.tags, juce::StringArray ("Library", "Grand Package", "Strings"))
                << "a package's top folder is skipped";
            EXPECT_EQ (item.detail, "Grand Package");
            EXPECT_EQ (item.id, idOf ("Content/pkg/Top/Strings/Cello.sfz"));
        }
    }
}

TEST_F (LibraryServiceTest, TagsAndFavouritesAreKeptInTheLibraryFile)
{
    const auto organ = idOf ("Mine/Keys/Electric/Organ.sfz");
    // The tag is stored trimmed: adding "warm" again below finds it already there, and removing
    // "warm" at the end takes it away.
    ASSERT_TRUE (library->addTag (organ, "  warm  "));
    const auto file = folder / "data/Bibliothek.json";
    // The whole text is kept so that the repeated tag can be shown to leave the file exactly as it
    // was.
    const auto written = file.loadFileAsString();
    EXPECT_TRUE (written.contains ("\r\n"));
    ASSERT_TRUE (library->addTag (organ, "warm"));
    EXPECT_EQ (file.loadFileAsString(), written) << "the same tag again changes nothing";

    EXPECT_EQ (nq::test::messageOf (library->addTag (organ, "   ")), "Empty tag.");
    EXPECT_EQ (nq::test::messageOf (library->addTag ("sfz:/nothing.sfz", "x")), "Entry not found.");
    // "Library" is one of the automatic tags, which come from where the file lies and not from the
    // user.
    EXPECT_EQ (nq::test::messageOf (library->removeTag (organ, "Library")), "Only your own tags can be removed.");
    EXPECT_EQ (nq::test::messageOf (library->setFavourite ("sfz:/nothing.sfz", true)), "Entry not found.");

    ASSERT_TRUE (library->setFavourite (idOf ("Mine/piano 2.sfz"), true));
    auto items = sfzItems (library->getItems());
    // The favourite moves ahead of the natural order, while the rest keep theirs. That puts Organ
    // at index 2, where its tag is looked up next.
    EXPECT_EQ (names (items), juce::StringArray ("piano 2", "Cello", "Organ", "Piano 10", "Solo Violin"))
        << "favourites first";
    EXPECT_TRUE (items[2].tags.contains ("warm"));
    EXPECT_TRUE (library->getAllTags().contains ("warm"));

    ASSERT_TRUE (library->removeTag (organ, "warm"));
    EXPECT_FALSE (library->getAllTags().contains ("warm"));
}

TEST_F (LibraryServiceTest, SearchNeedsEveryWordAndHonoursTagAndFavourites)
{
    ASSERT_TRUE (library->setFavourite (idOf ("Mine/Piano 10.sfz"), true));
    struct Case
    {
        const char* text;
        const char* tag;
        bool favouritesOnly;
        juce::StringArray expected;
    };
    // Words may match in any order and across name and tags: "grand strings" finds Cello, whose
    // name has neither word. "piano 2" drops Piano 10, which lacks the 2. Quotes make a phrase, so
    // the reversed "violin solo" finds nothing. The tag filter ignores case, and blank text sets
    // no condition. Piano 10 leads the first result because it is a favourite.
    const Case cases[] {
        { "piano", "", false, { "Piano 10", "piano 2" } },
        { "piano 2", "", false, { "piano 2" } },
        { "\"solo violin\"", "", false, { "Solo Violin" } },
        { "\"violin solo\"", "", false, {} },
        { "  ", "electric", false, { "Organ" } },
        { "", "", true, { "Piano 10" } },
        { "grand strings", "", false, { "Cello" } },
    };
    for (auto& c : cases)
        EXPECT_EQ (names (library->search (c.text, c.tag, c.favouritesOnly)), c.expected) << c.text << " / " << c.tag;
}

TEST_F (LibraryServiceTest, AFailedWriteOfTheLibraryFileIsReported)
{
    const auto file = folder / "data/Bibliothek.json";
    // Creating the child also creates its parents, so the library file's own path becomes a
    // folder. Having content, it can't simply be replaced by a file.
    ASSERT_TRUE (file.getChildFile ("inside").create()); // a folder, not empty, where the file must go
    const auto organ = idOf ("Mine/Keys/Electric/Organ.sfz");
    const auto expected = "File is not writable: " + file.getFullPathName() + " (a folder of that name is in the way)";
    EXPECT_EQ (nq::test::messageOf (library->addTag (organ, "warm")), expected);
    EXPECT_EQ (nq::test::messageOf (library->setFavourite (organ, true)), expected);
    // A change that could not be written must not linger in memory either, or the list would show
    // a tag that is lost on the next start.
    EXPECT_FALSE (library->getAllTags().contains ("warm"));
}

TEST_F (LibraryServiceTest, UserPresetsAreEntriesThatStartTheirPluginWithThePreset)
{
    // The synth must be registered before the list is searched for it; its identifier is looked up
    // by name since every id below is built from it.
    context->registerInternalPlugins();
    juce::String synthId;
    for (auto& info : plugins->getAllPlugins())
        if (info.name == "NQ Synth")
            synthId = info.identifier;
    ASSERT_TRUE (synthId.isNotEmpty());
    auto source = tracks->createInstrumentTrack ("Source", synthId);
    ASSERT_TRUE (source) << nq::test::messageOf (source);
    // Presets are saved from an instrument on a track, so a source track is needed before there is
    // anything to list.
    const auto insert = plugins->getInstrument (**source)->id;
    ASSERT_TRUE (plugins->saveUserPreset (insert, "Warm Pad"));

    const auto presetId = "preset:" + synthId + "|Warm Pad";
    const LibraryItem* found = nullptr;
    // The list is held in a local variable because "found" points into it; a temporary would be
    // gone after the loop.
    const auto items = library->getItems();
    for (auto& item : items)
        if (item.id == presetId)
            found = &item;
    ASSERT_NE (found, nullptr);
    EXPECT_EQ (found->kind, LibraryItem::preset);
    EXPECT_EQ (found->name, "Warm Pad");
    EXPECT_EQ (found->detail, "NQ Synth");
    EXPECT_EQ (found->tags, juce::StringArray ("Preset", "NQ Synth"));
    EXPECT_FALSE (found->favourite);

    ASSERT_TRUE (library->setFavourite (presetId, true));
    EXPECT_EQ (library->search ("", "", true).front().id, presetId) << "a preset's favourite lives in the library file";

    const auto before = (folder / "data/Bibliothek.json").loadFileAsString();
    // A plug-in's favourite goes through the same library call as a preset's but is kept
    // elsewhere: the file stays the same, and the mark appears in the plug-in list.
    ASSERT_TRUE (library->setFavourite ("plugin:" + synthId, true));
    EXPECT_EQ ((folder / "data/Bibliothek.json").loadFileAsString(), before)
        << "a plug-in's favourite is the catalogue's";
    bool marked = false;
    for (auto& info : plugins->getAllPlugins())
        marked = marked || (info.identifier == synthId && info.favourite);
    EXPECT_TRUE (marked);

    auto track = library->createTrack (presetId);
    ASSERT_TRUE (track) << nq::test::messageOf (track);
    EXPECT_EQ ((*track)->getName(), "Warm Pad");
    ASSERT_TRUE (plugins->getInstrument (**track));

    // Counted after the successful track. The failing preset still adds one, since the track is
    // made with its plug-in before the preset turns out to be unreadable.
    const int count = nq::te::getAudioTracks (edit()).size();
    EXPECT_TRUE (nq::test::messageOf (library->createTrack ("preset:" + synthId + "|Gone"))
                     .startsWith ("Could not read the preset: "));
    EXPECT_EQ (nq::te::getAudioTracks (edit()).size(), count + 1) << "the track of a failed preset stays";
    EXPECT_EQ (nq::test::messageOf (library->createTrack ("other:x")), "Unknown entry.");

    // Removes the preset and the plug-in favourite made above, so the test leaves neither behind.
    ASSERT_TRUE (plugins->deleteUserPreset (insert, "Warm Pad"));
    ASSERT_TRUE (plugins->setFavourite (synthId, false));
}
