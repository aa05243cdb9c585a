/*
 * Runs the preset library against real files in the user folder, covering listing, categories,
 * tags, search and favourites. freshProcessor() wipes that folder and the favourites file, because
 * both outlive a processor and would leak from one test into the next. The preset manager saves
 * and loads the presets, while the library keeps a list of entries in the same positions and
 * refreshes it on notifications. A test therefore saves or loads first and then looks up an
 * entry's position by name.
 */
#include "nq/wave/WaveProcessor.h"
#include "nq/wave/presets/FactoryPreset.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using nq::wave::WaveProcessor;
using nq::wave::presets::LibraryFilter;
using nq::wave::presets::PresetLibrary;

// Every test starts without user presets or favourites (the program runs in a private home).
std::unique_ptr<WaveProcessor> freshProcessor()
{
    const auto folder = nq::plugins::presets::PresetManager::userFolderFor ("Ondrel");
    folder.deleteRecursively();
    // The favourites file lies beside the user folder, not in it, so deleting the folder leaves it
    // behind and it needs its own deletion.
    folder.getSiblingFile ("favourites.txt").deleteFile();
    return std::make_unique<WaveProcessor>();
}

juce::File favouritesFile()
{
    return nq::plugins::presets::PresetManager::userFolderFor ("Ondrel").getSiblingFile ("favourites.txt");
}

// A name can belong to a factory preset and a user preset at once, so the factory flag is part of
// the match. Without a match the result is -1, a position the library refuses with invalidRequest.
int positionOf (const PresetLibrary& library, const juce::String& name, bool factory)
{
    const auto& entries = library.getEntries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == name && entries[i].factory == factory)
            return static_cast<int> (i);
    return -1;
}

std::vector<juce::String> namesOf (const PresetLibrary& library, const std::vector<int>& positions)
{
    std::vector<juce::String> names;
    for (int p : positions)
        names.push_back (library.getEntries()[static_cast<std::size_t> (p)].name);
    return names;
}

TEST (PresetLibrary, FactoryEntriesCarryTheTableAndUserPresetsFallBackToUser)
{
    auto processor = freshProcessor();
    auto& library = processor->getPresetLibrary();
    ASSERT_EQ (library.getEntries().size(), 143u);
    const auto& deepSub = library.getEntries()[static_cast<std::size_t> (positionOf (library, "Deep Sub", true))];
    EXPECT_EQ (deepSub.category, "Bass");
    EXPECT_EQ (deepSub.tags, (juce::StringArray { "Sub", "Dark", "Mono", "Clean" }));
    EXPECT_EQ (deepSub.macroNames[1], "Body");
    EXPECT_TRUE (deepSub.macroNames[3].isEmpty());

    // Saved from the default state: no category, no tags, no captions.
    ASSERT_TRUE (processor->getPresetManager().saveUserPreset ("Plain").has_value());
    const int plain = positionOf (library, "Plain", false);
    ASSERT_GE (plain, 0);
    EXPECT_EQ (library.getEntries()[static_cast<std::size_t> (plain)].category, "User");
    const auto categories = library.getCategories();
    // The fourteen factory categories come first at 0 to 13, and a category found only in user
    // presets follows at 14.
    ASSERT_EQ (categories.size(), 15);
    EXPECT_EQ (categories[13], "Experimental");
    EXPECT_EQ (categories[14], "User");
}

TEST (PresetLibrary, MacroCaptionsAreSplitByPosition)
{
    struct Case
    {
        const char* text;
        std::array<juce::String, 4> captions;
    };
    // Blank fields are kept, so "Grit" stays with the third macro; spaces are trimmed and a fifth
    // field is dropped. An empty text gives four blank captions, the same as ",,,".
    const Case cases[] { { "Bright,,Grit", { "Bright", "", "Grit", "" } },
                         { "a, b ,c,d,e", { "a", "b", "c", "d" } },
                         { "", { "", "", "", "" } },
                         { ",,,", { "", "", "", "" } } };
    for (const auto& c : cases)
        EXPECT_EQ (nq::wave::presets::splitMacros (c.text), c.captions) << c.text;

    auto processor = freshProcessor();
    auto& library = processor->getPresetLibrary();
    ASSERT_TRUE (library.load (positionOf (library, "Filter Sings", true)).has_value());
    EXPECT_EQ (library.getCurrentMacroNames(), (std::array<juce::String, 4> { "Air", "Motion", "Tone", "" }));
    EXPECT_EQ (library.getCurrentEntry(), positionOf (library, "Filter Sings", true));
    EXPECT_EQ (library.load (-1).error().code, nq::core::ErrorCode::invalidRequest);
    EXPECT_EQ (library.load (10000).error().code, nq::core::ErrorCode::invalidRequest);
}

TEST (PresetLibrary, UserTagsAndCategoriesAreWrittenIntoTheFileOnly)
{
    auto processor = freshProcessor();
    auto& library = processor->getPresetLibrary();
    ASSERT_TRUE (library.load (positionOf (library, "Acid Line", true)).has_value());
    ASSERT_TRUE (processor->getPresetManager().saveUserPreset ("Mine").has_value());
    const int mine = positionOf (library, "Mine", false);
    ASSERT_GE (mine, 0);
    // The live tree carried the factory preset's properties into the new file.
    EXPECT_EQ (library.getEntries()[static_cast<std::size_t> (mine)].category, "Bass");

    // Tags are trimmed, blanks are dropped and repeats are found without regard to case, the first
    // spelling winning: four inputs leave Warm and Dark.
    ASSERT_TRUE (library.setUserTags (mine, { "  Warm ", "warm", "", "Dark" }).has_value());
    // The manager's list is indexed with the library's position, which holds only while both lists
    // run in the same order.
    const auto file = processor->getPresetManager().getPresets()[static_cast<std::size_t> (mine)].file;
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetTags"), "Warm,Dark");
    EXPECT_TRUE (file.loadFileAsString().contains ("\r\n"));
    EXPECT_EQ (library.getEntries()[static_cast<std::size_t> (mine)].tags, (juce::StringArray { "Warm", "Dark" }));

    ASSERT_TRUE (library.setUserCategory (mine, "  Basslines ").has_value());
    EXPECT_EQ (library.getEntries()[static_cast<std::size_t> (mine)].category, "Basslines");
    EXPECT_EQ (library.getCategories()[14], "Basslines");

    // Factory entries and bad positions are refused; nothing is written.
    const auto before = file.loadFileAsString();
    const auto factory = library.setUserCategory (positionOf (library, "Init", true), "Mine");
    ASSERT_FALSE (factory.has_value());
    EXPECT_EQ (factory.error().code, nq::core::ErrorCode::unsupportedContent);
    // The two refusals have different codes: a factory entry exists but cannot be written, while
    // -1 names no entry.
    EXPECT_EQ (library.setUserTags (-1, { "x" }).error().code, nq::core::ErrorCode::invalidRequest);
    EXPECT_EQ (file.loadFileAsString(), before);

    // A damaged file cannot take a property and is listed as "User".
    file.replaceWithText ("<not xml");
    // Ten seconds on the file time make the change show even if the write falls in the same clock
    // tick as the last one.
    file.setLastModificationTime (file.getLastModificationTime() + juce::RelativeTime::seconds (10));
    processor->getPresetManager().rescanUserPresets();
    const int damaged = positionOf (library, "Mine", false);
    EXPECT_EQ (library.getEntries()[static_cast<std::size_t> (damaged)].category, "User");
    EXPECT_EQ (library.setUserCategory (damaged, "X").error().code, nq::core::ErrorCode::fileAccess);
}

TEST (PresetLibrary, TheCurrentUserPresetTakesItsNewCategoryIntoTheLiveState)
{
    auto processor = freshProcessor();
    auto& library = processor->getPresetLibrary();
    ASSERT_TRUE (processor->getPresetManager().saveUserPreset ("Current").has_value());
    const int current = positionOf (library, "Current", false);
    // Loading makes this the current preset, and setUserCategory() then writes to the live state
    // as well as to the file. The next save takes the live state, so "Copy" inherits "Leads".
    ASSERT_TRUE (library.load (current).has_value());
    ASSERT_TRUE (library.setUserCategory (current, "Leads").has_value());
    EXPECT_EQ (processor->getParameterState().state.getProperty ("presetCategory").toString(), "Leads");
    ASSERT_TRUE (processor->getPresetManager().saveUserPreset ("Copy").has_value());
    EXPECT_EQ (library.getEntries()[static_cast<std::size_t> (positionOf (library, "Copy", false))].category, "Leads");
}

TEST (PresetLibrary, AFileChangedOutsideIsReadAgainAtTheNextNotification)
{
    auto processor = freshProcessor();
    auto& library = processor->getPresetLibrary();
    ASSERT_TRUE (processor->getPresetManager().saveUserPreset ("Outside").has_value());
    const int position = positionOf (library, "Outside", false);
    const auto file = processor->getPresetManager().getPresets()[static_cast<std::size_t> (position)].file;
    auto xml = juce::parseXML (file);
    xml->setAttribute ("presetCategory", "Edited");
    file.replaceWithText (xml->toString());
    file.setLastModificationTime (file.getLastModificationTime() + juce::RelativeTime::seconds (10));
    // The list still shows the old category, since writing the file from here tells the library
    // nothing.
    EXPECT_EQ (library.getEntries()[static_cast<std::size_t> (position)].category, "User");
    ASSERT_TRUE (library.load (positionOf (library, "Init", true)).has_value()); // any notification
    EXPECT_EQ (library.getEntries()[static_cast<std::size_t> (position)].category, "Edited");
}

TEST (PresetLibrary, FindFiltersByScopeCategoryTagsAndWords)
{
    auto processor = freshProcessor();
    auto& library = processor->getPresetLibrary();
    const auto find = [&library] (int scope, juce::String category, juce::StringArray tags, juce::String search) {
        // Scope 0 takes all entries and 3 the favourites; an empty category, tag list or search
        // sets no limit. Results are turned into names, so two searches can be compared without
        // positions.
        return namesOf (library, library.find (LibraryFilter { scope, category, tags, search }));
    };

    EXPECT_EQ (find (1, "Basic", {}, "").size(), 3u);
    EXPECT_TRUE (find (0, "basic", {}, "").empty()); // category: with case
    EXPECT_EQ (find (0, "", { "mod WHEEL", "huge" }, ""),
               find (0, "", { "Mod wheel", "Huge" }, "")); // tags: without case
    // Two empty results would also be equal, so the comparison above proves something only
    // together with this check.
    EXPECT_FALSE (find (0, "", { "Mod wheel", "Huge" }, "").empty());
    EXPECT_EQ (find (0, "", {}, "   ").size(), 143u);
    EXPECT_EQ (find (2, "", {}, "").size(), 0u);
    // Two word beginnings, one in the name and one in a tag, in either order.
    EXPECT_EQ (find (0, "", {}, "acid vint"),
               (std::vector<juce::String> { "Acid Line", "Acid Square", "Germanium Acid" }));
    EXPECT_EQ (find (0, "", {}, "VINT acid"), find (0, "", {}, "acid vint"));
    // Each word has to match somewhere in the same entry; a preset named "FM Slap" exists, but it
    // does not match "acid" too.
    EXPECT_EQ (find (0, "", {}, "acid slap").size(), 0u);

    // With German texts, the German category name finds the presets and the English one still does.
    juce::LocalisedStrings::setCurrentMappings (
        new juce::LocalisedStrings ("language: German\n\"Organ\" = \"Orgel\"\n", false));
    const auto german = find (0, "", {}, "orgel");
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    EXPECT_EQ (german.size(), 10u);
    EXPECT_EQ (find (0, "", {}, "organ"), german);
}

TEST (PresetLibrary, FavouritesAreKeptByNameInACrLfFile)
{
    auto processor = freshProcessor();
    auto& library = processor->getPresetLibrary();
    struct Counter : PresetLibrary::Listener
    {
        int calls = 0;
        void libraryChanged() override { ++calls; }
    } counter;
    library.addListener (&counter);
    // The second registration adds nothing: two changes give 2 calls, not 4.
    library.addListener (&counter);

    library.setFavourite (positionOf (library, "Wide Pad", true), true);
    library.setFavourite (positionOf (library, "Init", true), true);
    library.setFavourite (positionOf (library, "Init", true), true); // already marked: nothing happens
    library.setFavourite (-4, true);
    EXPECT_EQ (counter.calls, 2);
    // The file keeps the order of marking and has no final line break, whereas the search returns
    // library order.
    EXPECT_EQ (favouritesFile().loadFileAsString(), "Wide Pad\r\nInit");
    EXPECT_EQ (namesOf (library, library.find ({ 3, {}, {}, {} })), (std::vector<juce::String> { "Init", "Wide Pad" }));

    // A user preset of a factory preset's name shares its flag.
    ASSERT_TRUE (processor->getPresetManager().saveUserPreset ("Init").has_value());
    EXPECT_TRUE (library.getEntries()[static_cast<std::size_t> (positionOf (library, "Init", false))].favourite);

    // The flag belongs to the name, so unmarking the factory "Init" clears the user preset's as
    // well, and the scope 3 search finds nothing.
    library.setFavourite (positionOf (library, "Wide Pad", true), false);
    library.setFavourite (positionOf (library, "Init", true), false);
    library.rebuild();
    EXPECT_TRUE (library.find ({ 3, {}, {}, {} }).empty());
    EXPECT_TRUE (favouritesFile().existsAsFile());
    EXPECT_EQ (favouritesFile().getSize(), 0);
    // The counter is declared after the processor and destroyed before it, so it must leave the
    // listener list while it still exists.
    library.removeListener (&counter);

    // Reading trims lines and drops empty ones and repeats; unknown names stay and do nothing.
    favouritesFile().replaceWithText ("  Acid Line \r\n\r\n   \nAcid Line\nNo Such Preset\nacid line");
    // Loading replaces the names in memory, and rebuild() brings the flags of the entries in line
    // with them.
    library.loadFavourites();
    library.rebuild();
    EXPECT_EQ (namesOf (library, library.find ({ 3, {}, {}, {} })), (std::vector<juce::String> { "Acid Line" }));
    library.saveFavourites();
    // Repeats are found with regard to case: "acid line" survives beside "Acid Line", yet marks
    // nothing.
    EXPECT_EQ (favouritesFile().loadFileAsString(), "Acid Line\r\nNo Such Preset\r\nacid line");

    // A file that is not UTF-8 is not read (found by fuzzing: its lines were read past their end).
    const char broken[] = "Acid Line\n\xc9\0 1 \xff\xd5";
    // The data contain a zero byte, so the length comes from the array; minus one leaves out just
    // the terminator of the literal.
    ASSERT_TRUE (favouritesFile().replaceWithData (broken, sizeof (broken) - 1));
    library.loadFavourites();
    library.rebuild();
    // The first line is valid, but the file is refused as a whole.
    EXPECT_TRUE (library.find ({ 3, {}, {}, {} }).empty());
}
} // namespace
