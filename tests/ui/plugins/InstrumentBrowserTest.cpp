/*
 * Runs the instrument browser over real services and a temporary library of two instruments,
 * calling its list handlers directly instead of sending clicks through a window. Changes made in
 * the browser are checked in its own items and in the library or track service behind it. Context
 * menus are caught by a handler that keeps the outline and the reply, so a test can choose an
 * entry later, even after the browser is gone. Rows are looked up by name, and problems the
 * browser reports are gathered in a list.
 */
#include "nq/services/content/ContentService.h"
#include "nq/services/content/LibraryService.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/services/tracks/SamplerService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/test/WaitUntil.h"
#include "nq/ui/plugins/InstrumentBrowser.h"
#include "nq/ui/window/MenuSeam.h"

#include "MenuOutline.h"
#include "MouseGestures.h"
#include "ServicesFixture.h"
#include "nq/test/Snapshots.h"

#include <gtest/gtest.h>

namespace
{
using nq::services::LibraryItem;
using nq::ui::InstrumentBrowser;

/** A library of two SFZ instruments in a user folder, over the real services. */
class InstrumentBrowserTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        context->registerInternalPlugins(); // the SFZ player the instruments play in
        // The services are built in the order they need each other, as each takes references to
        // earlier ones.
        tracks = std::make_unique<nq::services::TrackService> (*projectService);
        plugins = std::make_unique<nq::services::PluginService> (*context, *projectService);
        sampler = std::make_unique<nq::services::SamplerService> (*projectService, *tracks, *plugins);
        content = std::make_unique<nq::services::ContentService> (folder / "Content",
                                                                  std::vector<nq::services::ContentPackage> {});
        library = std::make_unique<nq::services::LibraryService> (*plugins, *content, *sampler, *tracks,
                                                                  folder / "data/Bibliothek.json");
        // The sample path is relative, so the wave file is written next to the instruments in the
        // same folder.
        for (auto* path : { "Mine/Grand Piano.sfz", "Mine/Cello.sfz" })
        {
            (folder / path).getParentDirectory().createDirectory();
            (folder / path).replaceWithText ("<region> sample=tone.wav");
        }
        nq::test::writeWav (folder / "Mine/tone.wav", 0.5);
        // The folder is added once its files exist and before the browser is made, so the browser
        // starts with both instruments.
        ASSERT_TRUE (content->addUserFolder (folder / "Mine"));
        browser = std::make_unique<InstrumentBrowser> (*library);
        browser->setSize (700, 300);
        browser->onError = [this] (const juce::String& m) { errors.add (m); };
    }
    // Takes everything down in the reverse order of SetUp, so nothing outlives a service it refers
    // to. The base class goes last because it holds the context and the project service. A browser
    // already reset by a test does no harm here, as resetting an empty pointer does nothing.
    void TearDown() override
    {
        browser.reset();
        library.reset();
        content.reset();
        sampler.reset();
        plugins.reset();
        tracks.reset();
        ServicesTest::TearDown();
    }
    // Gives the row as the browser lists it now, or -1 when a filter hides the name. A row number
    // may be out of date after any change to the search, the filters or an item.
    int rowOf (const juce::String& name) const
    {
        const auto& items = browser->getItems();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].name == name)
                return (int)i;
        return -1;
    }
    // Only x and the buttons matter to these tests: 10 falls on the star and 200 beside it.
    juce::MouseEvent clickAt (int x, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { (float)x, 10.0f }, mods, 0.0f,
                                 0.0f, 0.0f, 0.0f, 0.0f, browser.get(), browser.get(), now, { (float)x, 10.0f }, now, 1,
                                 false);
    }

    std::unique_ptr<nq::services::TrackService> tracks;
    std::unique_ptr<nq::services::PluginService> plugins;
    std::unique_ptr<nq::services::SamplerService> sampler;
    std::unique_ptr<nq::services::ContentService> content;
    std::unique_ptr<nq::services::LibraryService> library;
    std::unique_ptr<InstrumentBrowser> browser;
    juce::StringArray errors;
};

TEST_F (InstrumentBrowserTest, TheHintShowsOnlyWhileNothingIsFound)
{
    browser->setSearchText ("no such instrument");
    EXPECT_EQ (browser->getNumRows(), 0);
    EXPECT_TRUE (browser->getEmptyHint().isVisible());
    // The lower-case search must still find "Cello".
    browser->setSearchText ("cello");
    EXPECT_GE (rowOf ("Cello"), 0);
    EXPECT_FALSE (browser->getEmptyHint().isVisible());
}

TEST_F (InstrumentBrowserTest, TheStarTogglesTheFavouriteAndADoubleClickMakesATrack)
{
    const auto row = rowOf ("Cello");
    ASSERT_GE (row, 0);
    const auto tracksBefore = tracks->getAudioTracks().size();

    browser->listBoxItemClicked (row, clickAt (10));
    // The row is looked up again after each click, so the check does not depend on where a
    // favourite is listed.
    EXPECT_TRUE (browser->getItems()[(size_t)rowOf ("Cello")].favourite);
    EXPECT_EQ (tracks->getAudioTracks().size(), tracksBefore);
    browser->listBoxItemClicked (rowOf ("Cello"), clickAt (200)); // beside the star: nothing
    EXPECT_TRUE (browser->getItems()[(size_t)rowOf ("Cello")].favourite);

    // Exactly one row remains, which also shows that the other instrument was not marked.
    browser->setFavouritesOnly (true);
    ASSERT_EQ (browser->getNumRows(), 1);
    EXPECT_EQ (browser->getItems()[0].name, "Cello");
    browser->setFavouritesOnly (false);

    browser->listBoxItemDoubleClicked (rowOf ("Cello"), clickAt (200));
    EXPECT_EQ (tracks->getAudioTracks().size(), tracksBefore + 1);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("|");

    // With nothing selected the button has no instrument to use and must report that instead of
    // adding a track.
    browser->getList().deselectAllRows();
    browser->getNewTrackButton().triggerClick();
    // triggerClick only posts the click, so the message loop has to run before the error can
    // arrive.
    ASSERT_TRUE (nq::test::waitUntil ([this] { return !errors.isEmpty(); }));
    EXPECT_EQ (errors, juce::StringArray ("Select an entry in the list first."));
}

TEST_F (InstrumentBrowserTest, TheMenuTagsAndUntagsAndTheFilterFallsBackWhenItsTagIsGone)
{
    juce::StringArray menu;
    nq::ui::MenuReply reply;
    // Takes the place of showing the menu: the outline can be read at once and the reply is kept
    // until the test calls it.
    nq::ui::ScopedMenuHandler handler (
        [&] (juce::PopupMenu m, const juce::PopupMenu::Options&, nq::ui::MenuReply r)
        {
            menu = nq::test::outlineOf (m);
            reply = std::move (r);
        });
    // The tag is set through the library, and the filter then leaves this instrument as the only
    // row, so row 0 below is the piano.
    ASSERT_TRUE (library->addTag (browser->getItems()[(size_t)rowOf ("Grand Piano")].id, "warm"));
    browser->setTagFilter ("warm");
    ASSERT_EQ (browser->getNumRows(), 1);
    EXPECT_EQ (browser->getTagFilter().getText(), "warm");

    browser->listBoxItemClicked (0, clickAt (200, juce::ModifierKeys::rightButtonModifier));
    ASSERT_TRUE (reply);
    const auto tags = browser->getItems()[0].tags;
    // Entries for removing a tag have the id 100 plus the tag's index among the item's tags: the
    // first has 100, the second 101. The index is looked up because the item may have other tags.
    const auto warm = tags.indexOf ("warm");
    ASSERT_GE (warm, 0);
    // The outline gives each entry as its text and its id after a hash, with submenus marked by an
    // arrow and their entries indented.
    EXPECT_EQ (menu[0], "New track with this #1");
    EXPECT_EQ (menu[1], "Mark as favorite #2");
    EXPECT_EQ (menu[2], "Add tag... #3");
    EXPECT_TRUE (menu.contains ("> Remove own tag"));
    EXPECT_TRUE (menu.contains ("  warm #" + juce::String (100 + warm)));

    reply (100 + warm);
    // Id 1 stands for all tags. Had the filter stayed on the removed tag, the list would be empty
    // and the piano not found below.
    EXPECT_EQ (browser->getTagFilter().getSelectedId(), 1) << "the tag is gone: all tags";
    EXPECT_GE (rowOf ("Grand Piano"), 0);
    EXPECT_FALSE (browser->getItems()[(size_t)rowOf ("Grand Piano")].tags.contains ("warm"));

    // a menu answered after the browser has gone does nothing
    browser->showItemMenu (rowOf ("Cello"));
    // Opening the menu for the cello has replaced the stored reply, so this one belongs to a
    // browser that no longer exists.
    browser.reset();
    // 2 is the entry that marks a favourite, so if the reply still had an effect the loop below
    // would find one.
    reply (2);
    for (const auto& item : library->search ({}, {}, false))
        EXPECT_FALSE (item.favourite);
}

TEST_F (InstrumentBrowserTest, ATagPromptAddsTheTagOrNothingWhenCancelled)
{
    const auto row = rowOf ("Cello");
    // Finds the open prompt among the top-level windows, or null if there is none. The cast on the
    // last return gives both returns the same type, which the lambda needs.
    auto prompt = []
    {
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                return alert;
        return (juce::AlertWindow*)nullptr;
    };
    browser->askForTag (row);
    ASSERT_TRUE (nq::test::waitUntil ([&] { return prompt() != nullptr; }));
    prompt()->getTextEditor ("tag")->setText ("dark");
    // 0 closes the prompt as cancelled although a text has been typed; 1, further down, confirms
    // it.
    prompt()->exitModalState (0);
    // Waits until the first prompt has gone, as otherwise the second search could find the old
    // window.
    ASSERT_TRUE (nq::test::waitUntil ([&] { return prompt() == nullptr; }));
    EXPECT_FALSE (library->getAllTags().contains ("dark"));

    browser->askForTag (row);
    ASSERT_TRUE (nq::test::waitUntil ([&] { return prompt() != nullptr; }));
    prompt()->getTextEditor ("tag")->setText ("dark");
    prompt()->exitModalState (1);
    ASSERT_TRUE (nq::test::waitUntil ([&] { return prompt() == nullptr; }));
    EXPECT_TRUE (library->getAllTags().contains ("dark"));
    EXPECT_TRUE (browser->getItems()[(size_t)rowOf ("Cello")].tags.contains ("dark"));
}

TEST_F (InstrumentBrowserTest, TheTopRowIsLaidOutFromTheRight)
{
    using R = juce::Rectangle<int>;
    // With a margin of 8 the row ends at 692, and gaps of 4 separate the controls: 692 - 130 =
    // 562, then 558 - 120 = 438, 434 - 28 = 406 and 402 - 160 = 242. The search field takes what
    // is left, from 8 to 238.
    EXPECT_EQ (browser->getLibrariesButton().getBounds(), R (562, 8, 130, 28));
    EXPECT_EQ (browser->getNewTrackButton().getBounds(), R (438, 8, 120, 28));
    EXPECT_EQ (browser->getFavouritesButton().getBounds(), R (406, 8, 28, 28));
    EXPECT_EQ (browser->getTagFilter().getBounds(), R (242, 8, 160, 28));
    EXPECT_EQ (browser->getSearchField().getBounds(), R (8, 8, 230, 28));
    EXPECT_EQ (browser->getList().getBounds(), R (8, 40, 684, 252));
    // Smaller than the margins and fixed widths together, so a layout that only subtracts would
    // give negative sizes.
    browser->setSize (20, 10);
    for (auto* child : browser->getChildren())
        EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0);
    // Back to the full size, since the picture below needs a list with room to draw.
    browser->setSize (700, 300);
    const auto image = nq::test::paintComponent (*browser);
    nq::test::saveSnapshot (image, "instrument-browser");
    EXPECT_GT (nq::test::inkShare (image, browser->getList().getBounds()), 0.02) << "the instruments are listed";
    EXPECT_GT (nq::test::inkShare (image, browser->getNewTrackButton().getBounds()), 0.02);
}
} // namespace
