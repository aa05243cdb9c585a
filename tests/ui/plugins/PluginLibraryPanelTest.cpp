/*
 * Tests the plug-in library panel on the built-in plug-ins, and the manager window that holds it.
 * Clicks, cell painting and cell components are driven by calling the table model's methods
 * directly, and the results are read from the panel's rows or from the plug-in service. Most tests
 * first narrow the list to one plug-in by searching, so that row 0 is known. Some changes reach
 * the rows at once, while a new category is awaited through the message loop.
 */
#include "nq/plugins/ui/Theme.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/test/WaitUntil.h"
#include "nq/ui/plugins/PluginLibraryPanel.h"
#include "nq/ui/plugins/PluginManagerWindow.h"

#include "MouseGestures.h"
#include "ServicesFixture.h"
#include "nq/test/Snapshots.h"

#include <gtest/gtest.h>

namespace
{
namespace theme = nq::plugins::ui::theme;
using nq::ui::PluginLibraryPanel;

/** A catalogue of the built-in plug-ins. */
class PluginLibraryPanelTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        context->registerInternalPlugins();
        plugins = std::make_unique<nq::services::PluginService> (*context, *projectService);
        // The panel refers to the service, so it is made after it and destroyed before it.
        panel = std::make_unique<PluginLibraryPanel> (*plugins);
        panel->setSize (800, 500);
    }
    void TearDown() override
    {
        panel.reset();
        plugins.reset();
        ServicesTest::TearDown();
    }
    // Returns the row among those now shown, or -1 if the name is not there.
    int rowOf (const juce::String& name) const
    {
        for (int i = 0; i < panel->getRows().size(); ++i)
            if (panel->getRows()[i].name == name)
                return i;
        return -1;
    }
    // The handler is given the row and column directly, so the event carries no position or
    // buttons.
    void click (int row, int column)
    {
        const auto now = juce::Time::getCurrentTime();
        panel->cellClicked (row, column,
                            juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f,
                                              0.0f, 0.0f, 0.0f, panel.get(), panel.get(), now, {}, now, 1, false));
    }

    std::unique_ptr<nq::services::PluginService> plugins;
    std::unique_ptr<PluginLibraryPanel> panel;
};

TEST_F (PluginLibraryPanelTest, SearchMatchesNamesVendorsFormatsAndTheStoredCategoryKey)
{
    const auto all = plugins->getAllPlugins();
    EXPECT_EQ (panel->getRows().size(), all.size());

    // Spaces around the text and its case must not matter: this has to match the key "Dynamik".
    panel->setSearchText ("  dynamik ");
    // An empty result would let the loop below pass without checking anything.
    ASSERT_FALSE (panel->getRows().isEmpty());
    for (const auto& row : panel->getRows())
        EXPECT_EQ (row.group, "Dynamik") << row.name;

    // the display text is no key: only a name, vendor or format holding it would match
    panel->setSearchText ("Dynamics");
    for (const auto& row : panel->getRows())
        EXPECT_TRUE (row.name.containsIgnoreCase ("Dynamics") || row.manufacturer.containsIgnoreCase ("Dynamics") ||
                     row.format.containsIgnoreCase ("Dynamics"));

    panel->setSearchText ("NQ Gain");
    ASSERT_EQ (panel->getRows().size(), 1);
    // An empty search brings back the whole catalogue.
    panel->setSearchText ({});
    EXPECT_EQ (panel->getRows().size(), all.size());
}

TEST_F (PluginLibraryPanelTest, ClicksToggleFavouriteAndHiddenAndAHiddenRowStaysGreyed)
{
    panel->setSearchText ("NQ Gain");
    ASSERT_EQ (panel->getRows().size(), 1);
    click (0, PluginLibraryPanel::starColumn);
    EXPECT_TRUE (panel->getRows()[0].favourite);
    click (0, PluginLibraryPanel::hiddenColumn);
    // Hiding a plug-in must not take its row out of this panel, as the row is where it can be
    // shown again.
    ASSERT_EQ (panel->getRows().size(), 1);
    EXPECT_TRUE (panel->getRows()[0].hidden);
    click (0, PluginLibraryPanel::nameColumn); // nothing
    EXPECT_TRUE (panel->getRows()[0].favourite);

    // Paints one unselected cell of row 0 on the panel's background colour, so any other colour in
    // the picture comes from the cell itself.
    auto cell = [this] (int column)
    {
        auto image = nq::test::makeBackdrop (90, 26, theme::backgroundPanel);
        juce::Graphics g (image);
        panel->paintCell (g, 0, column, 90, 26, false);
        return image;
    };
    // A single pixel close to the colour is enough, because the edges of text and icons are
    // blended with the background.
    auto hasColour = [] (const juce::Image& image, juce::Colour colour)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (nq::test::nearlySame (image.getPixelAt (x, y), colour))
                    return true;
        return false;
    };
    EXPECT_TRUE (hasColour (cell (PluginLibraryPanel::hiddenColumn), theme::textDisabled));
    // The missing normal text colour is what shows the name as greyed; the check after the second
    // click finds it again.
    EXPECT_FALSE (hasColour (cell (PluginLibraryPanel::nameColumn), theme::textPrimary));
    EXPECT_TRUE (hasColour (cell (PluginLibraryPanel::starColumn), theme::solo));

    click (0, PluginLibraryPanel::hiddenColumn);
    EXPECT_FALSE (panel->getRows()[0].hidden);
    EXPECT_TRUE (hasColour (cell (PluginLibraryPanel::nameColumn), theme::textPrimary));
}

TEST_F (PluginLibraryPanelTest, AChangeForAPluginThatIsGoneShowsItsMessage)
{
    panel->setSearchText ("NQ Gain");
    ASSERT_EQ (panel->getRows().size(), 1);
    auto& known = plugins->getKnownPluginList();
    // getTypes returns a copy of the list, so removing a type does not disturb the loop. The
    // identifier comes from the panel's row, which was read before the removal.
    for (const auto& type : known.getTypes())
        if (type.createIdentifierString() == panel->getRows()[0].identifier)
            known.removeType (type);
    // The click hits a row whose plug-in the service no longer knows. The panel must show the
    // message and then drop the row.
    click (0, PluginLibraryPanel::starColumn);
    EXPECT_EQ (panel->getHint().getText(), "Plugin not found.");
    EXPECT_TRUE (panel->getRows().isEmpty());
}

TEST_F (PluginLibraryPanelTest, TheCategoryBoxShowsTheEffectiveCategoryAndAutomaticForgetsTheChoice)
{
    // Asks the service and not the panel, so it sees a change before the rows have been refreshed.
    auto groupOf = [this] (const juce::String& name)
    {
        for (const auto& p : plugins->getAllPlugins())
            if (p.name == name)
                return p.group;
        return juce::String ("?");
    };
    panel->setSearchText ("NQ Gain");
    ASSERT_EQ (panel->getRows().size(), 1);
    const auto automaticGroup = groupOf ("NQ Gain");
    const auto& keys = nq::services::PluginService::getGroupNames();
    // The test switches to "Sonstige" below, which would prove nothing if the plug-in were already
    // there.
    ASSERT_NE (automaticGroup, "Sonstige");

    // The caller owns the component it gets, as a table does. The last call releases it, because a
    // model has to delete a component it is given and does not return; box must not be used after
    // that.
    std::unique_ptr<juce::Component> cell (
        panel->refreshComponentForCell (0, PluginLibraryPanel::categoryColumn, false, nullptr));
    auto* box = dynamic_cast<juce::ComboBox*> (cell.get());
    ASSERT_NE (box, nullptr);
    // One entry for automatic and ten for the categories.
    EXPECT_EQ (box->getNumItems(), 11);
    EXPECT_EQ (box->getItemText (0), "automatic");
    // Id 1 is automatic and a ComboBox keeps 0 for no selection, so the key at index 0 has id 2
    // and the one at index 3 has id 5. No category is stored yet, but the box shows the one in
    // effect.
    EXPECT_EQ (box->getSelectedId(), keys.indexOf (automaticGroup) + 2);

    // The synchronous notification applies the choice before the call returns, so the service can
    // be asked straight away.
    box->setSelectedId (keys.indexOf ("Sonstige") + 2, juce::sendNotificationSync);
    EXPECT_EQ (groupOf ("NQ Gain"), "Sonstige");
    // The rows may follow later, so the test waits for them before it asks for the cell again.
    ASSERT_TRUE (nq::test::waitUntil (
        [this] { return panel->getRows().size() == 1 && panel->getRows()[0].group == "Sonstige"; }));

    // the same box again for its row: a stored category shows as itself
    EXPECT_EQ (panel->refreshComponentForCell (0, PluginLibraryPanel::categoryColumn, false, cell.get()), cell.get());
    EXPECT_EQ (box->getSelectedId(), keys.indexOf ("Sonstige") + 2);
    // Choosing automatic drops the stored category, and the one worked out before comes back.
    box->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (groupOf ("NQ Gain"), automaticGroup);

    // another column has no component
    EXPECT_EQ (panel->refreshComponentForCell (0, PluginLibraryPanel::nameColumn, false, cell.release()), nullptr);
}

TEST_F (PluginLibraryPanelTest, LaysOutSearchTableAndHintAndAnEmptyCatalogueGivesAnEmptyTable)
{
    // At 800 by 500 a margin of 8 leaves a width of 784. The search box ends at 36, the table
    // starts 4 lower at 40, and the hint takes the last 36 above the margin, from 456 to 492,
    // which leaves 416 for the table.
    EXPECT_EQ (panel->getSearchBox().getBounds(), juce::Rectangle<int> (8, 8, 784, 28));
    EXPECT_EQ (panel->getTable().getBounds(), juce::Rectangle<int> (8, 40, 784, 416));
    EXPECT_EQ (panel->getHint().getBounds(), juce::Rectangle<int> (8, 456, 784, 36));
    // Narrower than the two margins of 8 together, so the sizes have to be held at zero or more.
    panel->setSize (10, 20);
    for (auto* c : { (juce::Component*)&panel->getSearchBox(), (juce::Component*)&panel->getTable(),
                     (juce::Component*)&panel->getHint() })
        EXPECT_TRUE (c->getWidth() >= 0 && c->getHeight() >= 0);

    plugins->getKnownPluginList().clear();
    // Refreshes by hand, so the check does not wait for the list's change message.
    panel->refresh();
    EXPECT_EQ (panel->getNumRows(), 0);
    panel->setSearchText ("x");
    EXPECT_EQ (panel->getNumRows(), 0);
}

TEST_F (PluginLibraryPanelTest, TheManagerWindowShowsBothTabsAndLeavesClosingToItsOwner)
{
    nq::ui::PluginManagerWindow window (*plugins);
    int closes = 0;
    window.onClose = [&closes] { ++closes; };
    EXPECT_TRUE (window.isVisible());
    EXPECT_EQ (window.getName(), "Plugin Manager");
    EXPECT_EQ (window.getContentComponent()->getBounds().getWidth(), 820);
    EXPECT_EQ (window.getContentComponent()->getBounds().getHeight(), 520);
    ASSERT_EQ (window.getTabs().getNumTabs(), 2);
    EXPECT_EQ (window.getTabs().getTabNames(), juce::StringArray ({ "My Plugins", "Search and Scan" }));
    // Calls the handler a click on the close button would reach; the window may only report it
    // through onClose and has to stay open.
    window.closeButtonPressed();
    EXPECT_EQ (closes, 1);
    EXPECT_TRUE (window.isVisible()); // the owner decides

    auto& content = *window.getContentComponent();
    const auto image = content.createComponentSnapshot (content.getLocalBounds());
    nq::test::saveSnapshot (image, "plugin-manager");
    auto& tabBar = window.getTabs().getTabbedButtonBar();
    // The picture covers the content component, so the bounds of the tab bar are converted to its
    // coordinates before the drawn share is measured.
    EXPECT_GT (nq::test::inkShare (image, content.getLocalArea (&tabBar, tabBar.getLocalBounds())), 0.02)
        << "the tabs are drawn";
}
} // namespace
