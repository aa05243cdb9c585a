/*
 * Drives a PresetBrowser built on the fixture's processor, partly through its own methods and
 * partly through its child components, and checks the rows, counts, controls and files that
 * result. The browser, the preset library and the preset manager share one state: choosing a row
 * loads an entry, and a change made in the library shows up in the browser's controls. Rows and
 * library positions are different numbers, linked by getShownEntries. User presets and favourites
 * live on disk, so the fixture wipes them before and after each test. Button clicks arrive through
 * the message queue, which a test has to run before it looks at the outcome.
 */
#include "WaveUiFixture.h"
#include "nq/test/FullDisk.h"

#include "nq/wave/presets/FactoryPreset.h"
#include "nq/wave/ui/PresetBrowser.h"

#include "nq/plugins/ui/Theme.h"

namespace
{
using nq::wave::presets::LibraryFilter;
using nq::wave::ui::PresetBrowser;

/** Counts the preset manager's notifications. */
struct ChangeCounter : nq::plugins::presets::PresetManager::Listener
{
    // Goes up by one per notification, so a test can tell one load from two.
    int changes = 0;
    void presetChanged() override { ++changes; }
};

class PresetBrowserTest : public nq::test::WaveUiFixture
{
protected:
    // Wipes the disk before the base set-up, so that presets or favourites left by an earlier run
    // cannot change the counts. The browser comes last because it needs the processor.
    void SetUp() override
    {
        clearUserFiles();
        WaveUiFixture::SetUp();
        browser = std::make_unique<PresetBrowser> (*processor, [this] { ++closes; });
        browser->setSize (1270, 516);
    }
    // The browser was built on a reference to the processor, so it goes before the base class
    // tears down. The files go last, when neither of the two is in use any more.
    void TearDown() override
    {
        browser.reset();
        WaveUiFixture::TearDown();
        clearUserFiles();
    }
    // Deletes the directory that userPresetDirectory names. The favourites are kept in a file
    // beside that folder, not in it, so deleting the folder alone would leave them behind.
    static void clearUserFiles()
    {
        const auto folder = nq::wave::WaveProcessor::userPresetDirectory();
        folder.deleteRecursively();
        folder.getSiblingFile ("favourites.txt").deleteFile();
    }

    auto& library() { return processor->getPresetLibrary(); }
    auto& manager() { return processor->getPresetManager(); }

    /** Saves the current sound as a user preset and returns its library position. */
    int saveUserPreset (const juce::String& name)
    {
        // EXPECT and not ASSERT, because a fatal GoogleTest assertion cannot be used in a function
        // that returns a value.
        EXPECT_TRUE (manager().saveUserPreset (name).has_value());
        const auto& entries = library().getEntries();
        // The position is looked up by name because it depends on how the library orders its
        // entries. The factory flag is checked too, so a factory preset of the same name is not
        // taken for the saved one.
        for (size_t i = 0; i < entries.size(); ++i)
            if (!entries[i].factory && entries[i].name == name)
                return static_cast<int> (i);
        // Fails the test here and returns -1, which is no valid position; callers that go on to
        // load the preset stop there.
        ADD_FAILURE() << "no user preset " << name;
        return -1;
    }

    std::unique_ptr<PresetBrowser> browser;
    // Raised by the callback given to the browser's constructor, once per request to close.
    int closes = 0;
};

TEST_F (PresetBrowserTest, NoPresetShowsNoEditingControls)
{
    // A negative position means that no entry is current, the state this test starts from.
    ASSERT_LT (library().getCurrentEntry(), 0);
    EXPECT_FALSE (browser->getFavouriteButton().isEnabled());
    EXPECT_EQ (browser->getFavouriteButton().getButtonText(), "Add to favourites");
    EXPECT_FALSE (browser->getTagsField().isVisible());
    EXPECT_FALSE (browser->getDeleteButton().isVisible());
    EXPECT_EQ (static_cast<size_t> (browser->getNumRows()), library().getEntries().size());

    // Factory presets never show the editing controls.
    browser->chooseRow (0);
    // Row 0 is a place in the shown list; getShownEntries translates it to the position in the
    // library.
    ASSERT_EQ (library().getCurrentEntry(), browser->getShownEntries()[0]);
    EXPECT_TRUE (browser->getFavouriteButton().isEnabled());
    EXPECT_FALSE (browser->getTagsField().isVisible());
    EXPECT_FALSE (browser->getCategoryBox().isVisible());
    EXPECT_FALSE (browser->getDeleteButton().isVisible());

    browser->getCloseButton().triggerClick();
    // triggerClick only posts a message, so the loop has to run for a moment before the callback
    // can have counted.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (closes, 1);
}

TEST_F (PresetBrowserTest, CountsFollowSearchWordsAndTags)
{
    const auto& rows = browser->getSidebar().rows;
    ASSERT_GE (rows.size(), 7u);
    // Copied while no filter is set. The counts in the sidebar follow the filter, so this number
    // is the measure for the later ones.
    const int all = rows[1].count;
    EXPECT_EQ (static_cast<size_t> (all), library().getEntries().size());

    LibraryFilter filter;
    filter.search = "zzqqxx";
    browser->setFilter (filter);
    EXPECT_EQ (browser->getSearchField().getText(), "zzqqxx");
    EXPECT_EQ (browser->getNumRows(), 0);
    // A search without a match has to bring down the count of each sidebar row, not just the list.
    for (const auto& row : browser->getSidebar().rows)
        EXPECT_EQ (row.count, 0) << row.label;

    filter.search = {};
    browser->setFilter (filter);
    // A copy of the tag, so that the second toggle switches off the same tag whatever the chips
    // look like by then.
    const auto tag = browser->getTagCloud().chips.front().tag;
    browser->toggleTag (tag);
    EXPECT_TRUE (browser->getTagCloud().chips.front().selected);
    const int tagged = browser->getNumRows();
    EXPECT_GT (tagged, 0);
    // Needs a first tag that some presets carry and others lack; a tag on all of them would give
    // the same number as no filter.
    EXPECT_LT (tagged, all);
    EXPECT_EQ (browser->getSidebar().rows[1].count, tagged);
    browser->toggleTag (tag);
    EXPECT_EQ (browser->getNumRows(), all);
}

TEST_F (PresetBrowserTest, SelectingTheCurrentRowDoesNotLoadAgain)
{
    ChangeCounter counter;
    manager().addListener (&counter);
    // Selecting in the list is what loads the preset, hence the one notification. The direct
    // callback for the same row and the refresh below must add none, or a mere redraw would reload
    // the sound and discard edits to it.
    browser->getList().selectRow (2);
    EXPECT_EQ (counter.changes, 1);
    EXPECT_EQ (browser->getList().getSelectedRow(), 2);
    browser->selectedRowsChanged (2);
    browser->refresh();
    EXPECT_EQ (counter.changes, 1);
    // The counter is a local variable, so it must leave the manager's listeners before it goes out
    // of scope.
    manager().removeListener (&counter);
}

TEST_F (PresetBrowserTest, TheStarColumnTogglesFavourites)
{
    // Calls the list's click handler directly with a made-up event; x alone decides between star
    // and row.
    const auto click = [&] (int row, int x)
    {
        const auto now = juce::Time::getCurrentTime();
        browser->listBoxItemClicked (row,
                                     juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                                                       { static_cast<float> (x), 5.0f }, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                                       0.0f, browser.get(), browser.get(), now, {}, now, 1, false));
    };
    const auto favourite = [&] (int row) { return browser->shownEntry (row)->favourite; };
    click (3, 10);
    EXPECT_TRUE (favourite (3));
    click (3, 25);
    EXPECT_FALSE (favourite (3));
    // x 25 still toggled the star, x 26 must not: had it done so, the favourite would be on again.
    click (3, 26);
    EXPECT_FALSE (favourite (3));
}

TEST_F (PresetBrowserTest, OwnPresetsAreEditedAndDeletedInTwoSteps)
{
    const int position = saveUserPreset ("Mine");
    ASSERT_GE (position, 0);
    ASSERT_TRUE (library().load (position).has_value());
    EXPECT_TRUE (browser->getTagsField().isVisible());
    EXPECT_TRUE (browser->getCategoryBox().isVisible());
    ASSERT_TRUE (browser->getDeleteButton().isVisible());
    EXPECT_EQ (browser->getDeleteButton().getButtonText(), "Delete preset");

    // An unknown tag is stored as typed, a known one in the library's spelling.
    const auto known = library().getTags()[0];
    // The text is split at the comma and trimmed: the known tag in capitals comes back in the
    // library's spelling, and the second one loses its outer spaces but keeps the inner ones.
    browser->getTagsField().setText (known.toUpperCase() + ", my own tag ");
    browser->commitTags();
    auto entry = browser->currentEntry();
    ASSERT_TRUE (entry.has_value());
    EXPECT_EQ (entry->tags, (juce::StringArray { known, "my own tag" }));

    // The first click arms, a library change disarms, two clicks delete.
    browser->getDeleteButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (browser->getDeleteButton().getButtonText(), "Click again to delete");
    // Any library change will do here; setting a favourite is one that leaves the preset itself in
    // place.
    library().setFavourite (position, true);
    EXPECT_EQ (browser->getDeleteButton().getButtonText(), "Delete preset");
    for (int i = 0; i < 2; ++i)
    {
        browser->getDeleteButton().triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    // Both the file and the library entry have to be gone, since either could outlast the other.
    EXPECT_FALSE (
        manager().getUserDirectory().getChildFile (nq::plugins::presets::PresetManager::fileNameFor ("Mine")).exists());
    for (const auto& e : library().getEntries())
        EXPECT_FALSE (!e.factory && e.name == "Mine");
}

TEST_F (PresetBrowserTest, AGermanTagIsStoredInTheLibrarysSpelling)
{
    const int position = saveUserPreset ("Mein Klang");
    ASSERT_TRUE (library().load (position).has_value());
    const auto known = library().getTags()[0];
    // Translates one known tag to a German word. setCurrentMappings takes ownership of the object,
    // and the mapping holds for the whole process until it is reset below.
    juce::LocalisedStrings::setCurrentMappings (
        new juce::LocalisedStrings ("language: German\n\"" + known + "\" = \"Deutschwort\"\n", false));
    browser->getTagsField().setText ("deutschwort");
    browser->commitTags();
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    // The typed word differs from the translation in case as well, yet the untranslated tag is
    // what gets stored.
    EXPECT_EQ (browser->currentEntry()->tags, juce::StringArray (known));
}

// Tags, categories and favourites that could not be stored used to be dropped without a word.
TEST_F (PresetBrowserTest, AChangeThatCannotBeStoredIsToldWithTheReason)
{
    const int position = saveUserPreset ("Mine");
    ASSERT_TRUE (library().load (position).has_value());
    const auto file =
        manager().getUserDirectory().getChildFile (nq::plugins::presets::PresetManager::fileNameFor ("Mine"));
    const auto before = file.loadFileAsString();
    EXPECT_EQ (browser->getNotice(), "");

    browser->getTagsField().setText ("warm");
    {
        // The inner scope confines the full disk to this one commit, because the commit further
        // down has to succeed.
        nq::test::FullDisk disk (0);
        browser->commitTags();
    }
    EXPECT_EQ (browser->getNotice(), "Cannot write preset: " + file.getFullPathName() + " (the disk is full)");
    // A failed write must leave the old file whole, not cut short or empty.
    EXPECT_EQ (file.loadFileAsString(), before);
    const auto withNotice = nq::test::paintAlone (*browser);
    nq::test::saveSnapshot (withNotice, "ondrel-browser-notice");

    // Finds the notice by its text, as a label among the browser's direct children. Its bounds are
    // taken while it is showing and limit the pixel comparison below to that area.
    juce::Rectangle<int> noticeArea;
    for (auto* child : browser->getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child);
            label != nullptr && label->getText().startsWith ("Cannot"))
            noticeArea = label->getBounds();
    ASSERT_FALSE (noticeArea.isEmpty());

    browser->commitTags();
    EXPECT_EQ (browser->getNotice(), "") << "a change that is stored clears the notice";
    EXPECT_GT (nq::test::countChangedPixels (withNotice, nq::test::paintAlone (*browser), noticeArea), 20)
        << "the notice was written where it stands";
}

TEST_F (PresetBrowserTest, Snapshot)
{
    browser->chooseRow (5);
    const auto image = nq::test::paintAlone (*browser);
    nq::test::saveSnapshot (image, "ondrel-browser");
    EXPECT_EQ (image.getPixelAt (2, 2), nq::plugins::ui::theme::backgroundBase);
}
} // namespace

TEST_F (PresetBrowserTest, EveryPresetIsCountedInExactlyOneCategoryRowInEveryScope)
{
    const auto& categories = nq::wave::presets::factoryCategories();
    EXPECT_EQ (categories.size(), 14);
    for (const auto& preset : nq::wave::presets::factoryPresets())
        EXPECT_TRUE (categories.contains (juce::String (preset.category))) << preset.name;

    // One user preset and one favourite, because the last expectation wants at least one row in
    // each scope.
    saveUserPreset ("Mine");
    library().setFavourite (0, true);
    for (int scope = 0; scope < 4; ++scope)
    {
        LibraryFilter filter;
        filter.scope = scope;
        browser->setFilter (filter);
        const auto& rows = browser->getSidebar().rows;
        const auto allCategories =
            std::find_if (rows.begin(), rows.end(), [] (const auto& r) { return r.label == "All categories"; });
        ASSERT_NE (allCategories, rows.end());
        int inCategories = 0;
        // The rows after "All categories" are the single categories. A preset counted twice would
        // push their sum above the number of list rows, one without a category would leave it
        // below.
        for (auto row = allCategories + 1; row != rows.end(); ++row)
            inCategories += row->count;
        // Scope 0 belongs to sidebar row 1, so scope 3 is read from row 4.
        EXPECT_EQ (rows[static_cast<size_t> (1 + scope)].count, browser->getNumRows()) << scope;
        EXPECT_EQ (allCategories->count, browser->getNumRows()) << scope;
        EXPECT_EQ (inCategories, browser->getNumRows()) << scope;
        EXPECT_GT (browser->getNumRows(), 0) << scope;
    }
}
