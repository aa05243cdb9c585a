/*
 * Checks the window's seven main menus, which buildMainMenu makes from an index and a MenuState.
 * The state is a plain snapshot: some tests fill it by hand, one takes it from running services
 * through menuStateFrom, and the menu has to be built again to show a change. Items are looked up
 * by id or submenu title, or compared as an outline. The last test opens two menus on screen and
 * looks at the pixels and texts drawn.
 */
#include "DrawnTexts.h"
#include "MenuOutline.h"
#include "WindowActionsFixture.h"

#include "nq/plugins/i18n/LanguageSetting.h"
#include "nq/plugins/i18n/SystemLanguage.h"
#include "nq/test/WaitUntil.h"
#include "nq/ui/window/MainMenus.h"
#include "nq/ui/look/NqLookAndFeel.h"

#include "nq/test/Snapshots.h"

namespace mainMenusTests
{
using juce::PopupMenu;
using nq::ui::Command;
using nq::ui::MenuState;

// The item with this id anywhere in the menu, or null.
const PopupMenu::Item* findItem (const PopupMenu& menu, int id)
{
    // Goes depth first through the submenus. The result points into the menu passed in, so it is
    // valid as long as that menu lives; with a temporary menu that is the end of the full
    // expression.
    for (PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.subMenu != nullptr)
        {
            // An item that opens a submenu is searched but not matched itself, whatever id it has.
            if (const auto* found = findItem (*item.subMenu, id))
                return found;
        }
        else if (item.itemID == id && !item.isSeparator && !item.isSectionHeader)
            return &item;
    }
    return nullptr;
}

// Looks at the top level only and compares the whole title. As with findItem, the result belongs
// to the menu.
const PopupMenu::Item* findSubMenu (const PopupMenu& menu, const juce::String& title)
{
    for (PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().subMenu != nullptr && it.getItem().text == title)
            return &it.getItem();
    return nullptr;
}

// The ids of the enabled plain items of the top level.
std::vector<int> enabledIds (const PopupMenu& menu)
{
    std::vector<int> ids;
    for (PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Separators have id 0 and drop out here. The ids keep the order of the menu, so the
        // comparisons below also fix the order of the items, as in 92 before 89.
        if (item.subMenu == nullptr && item.itemID != 0 && item.isEnabled)
            ids.push_back (item.itemID);
    }
    return ids;
}

// Fresh settings in a scratch folder, so each test starts from the default keys. The members
// depend on the ones above them and must keep this order.
class MainMenusTest : public testing::Test
{
protected:
    nq::test::ScratchFolder temporary;
    nq::te::PropertyStorage settings { temporary / "Settings.xml", temporary.get() };
    nq::services::ShortcutService service { settings };
    nq::ui::KeyBindings keys { service };
};

TEST_F (MainMenusTest, WithoutAProjectOnlyWhatNeedsNoneIsEnabled)
{
    // Nothing but the keys is set, which stands for a window without a project.
    MenuState state { keys };
    const struct
    {
        int menu;
        std::vector<int> enabled;
    } cases[] {
        { 0, { 1, 2, 32 } },
        { 1, { 39 } },
        { 2, {} },
        { 3, { 73, 74, 75, 76, 77, 78, 79, 80, 81, 82 } },
        { 4, {} },
        { 5, { 83, 85, 88 } },
        { 6, { 10, 29, 92, 89 } },
    };
    // Each menu's whole list of enabled items is compared, so an item enabled by mistake fails as
    // well as a missing one.
    for (const auto& c : cases)
        EXPECT_EQ (enabledIds (nq::ui::buildMainMenu (c.menu, state)), c.enabled) << "menu " << c.menu;

    const auto file = nq::ui::buildMainMenu (0, state);
    for (const auto* title : { "Recently opened", "New from template" })
    {
        const auto* sub = findSubMenu (file, title);
        ASSERT_NE (sub, nullptr) << title;
        EXPECT_TRUE (sub->isEnabled);
    }
    // An empty list still opens: the submenu stays enabled and holds one disabled line with id -1
    // that gives the reason.
    EXPECT_EQ (nq::test::outlineOf (*findSubMenu (file, "Recently opened")->subMenu),
               juce::StringArray { "No projects yet #-1 off" });
    EXPECT_EQ (nq::test::outlineOf (*findSubMenu (file, "New from template")->subMenu),
               juce::StringArray { "No templates yet #-1 off" });
    EXPECT_FALSE (findSubMenu (nq::ui::buildMainMenu (2, state), "Show/hide tracks")->isEnabled);

    // undo follows the undo state alone
    state.canUndo = true;
    // No project is open in this state, and undo is enabled all the same. Redo, item 34, stays off
    // because canRedo isn't set.
    EXPECT_TRUE (findItem (nq::ui::buildMainMenu (1, state), 33)->isEnabled);
    EXPECT_FALSE (findItem (nq::ui::buildMainMenu (1, state), 34)->isEnabled);

    // a build without an update address says so and offers no check
    const auto help = nq::ui::buildMainMenu (6, state);
    EXPECT_EQ (findItem (help, 86)->text, "Check for updates (developer build without update address)");
    EXPECT_FALSE (findItem (help, 87)->isEnabled);
    // An index outside 0 to 6 gives an empty menu, not an error.
    EXPECT_EQ (nq::ui::buildMainMenu (7, state).getNumItems(), 0);
    EXPECT_EQ (nq::ui::buildMainMenu (-1, state).getNumItems(), 0);
    EXPECT_EQ (nq::ui::mainMenuNames(),
               (juce::StringArray { "File", "Edit", "Track", "View", "Transport", "Studio", "Help" }));
}

TEST_F (MainMenusTest, WithAProjectItemsShowTheBoundKeysTicksAndIcons)
{
    keys.setKeys (Command::save, { juce::KeyPress (juce::KeyPress::F12Key) });
    // Without a key the item's text ends after its name; with one, a tab and the key follow, as in
    // Save\tF12.
    keys.setKeys (Command::saveAs, {});
    MenuState state { keys };
    state.projectOpen = true;
    // Allows copying alone, so Copy is enabled while Cut, Delete clips and Normalize are not,
    // although they sit in the same menu.
    state.canPerformClipAction = [] (nq::ui::ClipAction action) { return action == nq::ui::ClipAction::copy; };
    state.punchEnabled = true;
    state.writeAutomation = true;
    state.language = nq::plugins::i18n::Language::German;
    state.hasUpdateAddress = true;
    state.automaticUpdateCheck = true;
    // Selects the Key Editor's tab while the lower zone is still hidden; the ticks are checked in
    // both situations.
    state.lowerZoneTab = 2;

    const struct
    {
        int menu, id;
        const char* text;
        bool enabled, ticked, icon;
    } cases[] {
        { 0, 3, "Save\tF12", true, false, false },
        { 0, 4, "Save as...", true, false, false },
        { 0, 6, "Project settings...\tShift+S", true, false, false },
        { 1, 33, "Undo\tCtrl+Z", false, false, false },
        { 1, 35, "History...", true, false, true },
        { 1, 39, "Keyboard shortcuts...", true, false, true },
        { 1, 45, "Cut\tCtrl+X", false, false, true },
        { 1, 46, "Copy\tCtrl+C", true, false, true },
        { 1, 50, "Delete clips\tDel", false, false, true },
        { 1, 53, "Delete (leave gap)\tDel", false, false, false },
        { 1, 54, "Remove (close gap)\tShift+Del", false, false, false },
        { 1, 58, "Normalize (peak 0 dBFS)", false, false, true },
        { 1, 61, "One grid step left\tCtrl+Left Arrow", true, false, false },
        { 2, 36, "MIDI track (external device)", true, false, true },
        { 2, 25, "Duplicate track", false, false, false },
        { 2, 70, "Insert empty MIDI clip at playhead", true, false, false },
        { 2, 71, "Read automation", true, false, false },
        { 2, 72, "Write automation", true, true, false },
        { 3, 73, "Inspector\tF2", true, false, false },
        { 3, 77, "Key Editor\tF5", true, false, false }, // the zone is hidden: no tab ticked
        { 3, 82, "Instrument browser\tF10", true, false, true },
        { 3, 44, "Overview bar", true, false, true },
        { 3, 41, "Zoom to selection\tAlt+S", true, false, true },
        { 4, 13, "Record\tNum *", true, false, false },
        { 4, 21, "Punch In/Out\tI", true, true, false },
        { 5, 84, "Studio connections...", true, false, true },
        { 5, 9000, "English", true, false, false },
        { 5, 9001, "Deutsch", true, true, false },
        { 6, 86, "Check for updates...", true, false, true },
        { 6, 87, "Check for updates at startup", true, true, false },
    };
    for (const auto& c : cases)
    {
        // Kept in a variable, since the item found below points into it.
        const auto menu = nq::ui::buildMainMenu (c.menu, state);
        const auto* item = findItem (menu, c.id);
        ASSERT_NE (item, nullptr) << c.id;
        EXPECT_EQ (item->text, c.text) << c.id;
        EXPECT_EQ (item->isEnabled, c.enabled) << c.id;
        EXPECT_EQ (item->isTicked, c.ticked) << c.id;
        // Only whether there is an icon is compared, not which one.
        EXPECT_EQ (item->image != nullptr, c.icon) << c.id;
    }

    state.lowerZoneShown = true;
    const auto view = nq::ui::buildMainMenu (3, state);
    // Now that the zone is shown, tab 2 ticks item 77 and no other between 75 and 82.
    for (int id = 75; id <= 82; ++id)
        EXPECT_EQ (findItem (view, id)->isTicked, id == 77) << id;
    state.hasRangeSelection = true;
    EXPECT_TRUE (findItem (nq::ui::buildMainMenu (1, state), 56)->isEnabled);
}

// An item's id is a base plus the index in its list, so the number chosen leads back to the entry.
// Recent projects count from 2000, templates from 3000, tracks from 4000 and library instruments
// from 10000: the second recent project is 2001.
TEST_F (MainMenusTest, ListsAreNumberedByTheirIndexes)
{
    MenuState state { keys };
    state.projectOpen = true;
    // A project lies in a folder of its own name, so the menu shows the folder above it:
    // /home/u/Music/Song/Song.tracktionedit reads Song with /home/u/Music.
    state.recentProjects = { juce::File ("/home/u/Music/Song/Song.tracktionedit"),
                             juce::File ("/srv/b/Demo/Demo.tracktionedit") };
    state.templates = { juce::File ("/t/Band.tracktionedit") };
    const auto library = [] (const char* id, const char* title, const char* group, const char* name) {
        return nq::services::ContentInstrument { name, group, id, juce::File ("/lib/x.sfz"), title };
    };
    // Titles are grouped as they follow each other, not sorted. Bass comes after Beta, so Alpha
    // gets a second submenu and Bass keeps 10000 + 3 = 10003. An empty group leaves out the part
    // before the slash, as for Piano.
    state.libraryInstruments = { library ("a", "Alpha", "Drums", "Kit 1"), library ("a", "Alpha", "", "Piano"),
                                 library ("b", "Beta", "", "Strings"), library ("a", "Alpha", "", "Bass") };
    nq::services::PluginInfo synth;
    synth.name = "NQ Synth";
    synth.identifier = "nq-synth";
    synth.isInstrument = true;
    synth.format = "NQ";
    state.instruments = { synth };
    // The flag marks a hidden track, so false gives a tick and true none.
    state.tracks = { { "Audio 1", false }, { "Keys", true } };

    const auto file = nq::ui::buildMainMenu (0, state);
    EXPECT_EQ (nq::test::outlineOf (*findSubMenu (file, "Recently opened")->subMenu),
               (juce::StringArray { "Song   (/home/u/Music) #2000", "Demo   (/srv/b) #2001" }));
    EXPECT_EQ (nq::test::outlineOf (*findSubMenu (file, "New from template")->subMenu),
               juce::StringArray { "Band #3000" });

    const auto track = nq::ui::buildMainMenu (2, state);
    EXPECT_EQ (nq::test::outlineOf (*findSubMenu (track, "Instrument from library")->subMenu),
               (juce::StringArray { "> Alpha", "  Drums / Kit 1 #10000", "  Piano #10001", "> Beta", "  Strings #10002",
                                    "> Alpha", "  Bass #10003" }));
    EXPECT_EQ (nq::test::outlineOf (*findSubMenu (track, "Show/hide tracks")->subMenu),
               (juce::StringArray { "Audio 1 #4000 ticked", "Keys #4001", "---", "Show all #28" }));
    // The same instrument stands in two submenus under different bases, 1000 for a plain track and
    // 1500 for a rack, so the id alone tells which of the two was chosen.
    EXPECT_NE (findItem (*findSubMenu (track, "Instrument track")->subMenu, 1000), nullptr);
    const auto* rack = findSubMenu (track, "Rack instrument (multi-out, several MIDI tracks)");
    ASSERT_NE (rack, nullptr);
    EXPECT_NE (rack->image, nullptr);
    EXPECT_NE (findItem (*rack->subMenu, 1500), nullptr);
    EXPECT_EQ (findItem (*rack->subMenu, 1000), nullptr);

    state.libraryInstruments.clear();
    EXPECT_EQ (
        nq::test::outlineOf (*findSubMenu (nq::ui::buildMainMenu (2, state), "Instrument from library")->subMenu),
        juce::StringArray { "No library installed yet (Studio > Content Manager) #-1 off" });
}

// Adds key bindings to a fixture that has a project, a view and services. They get a settings file
// of their own, Keys.xml, in the fixture's folder.
class MenuStateTest : public nq::test::WindowActionsTest
{
protected:
    nq::te::PropertyStorage keySettings { folder / "Keys.xml", folder.get() };
    nq::services::ShortcutService shortcuts { keySettings };
    nq::ui::KeyBindings keys { shortcuts };
};

TEST_F (MenuStateTest, TakesTheServicesStateAndTheLanguageFromTheSharedSettings)
{
    using nq::plugins::i18n::Language;
    using nq::plugins::i18n::LanguageSetting;
    using nq::plugins::i18n::SharedSettings;
    auto services = ui();
    // Adding the track is a change that can be undone, which canUndo below relies on.
    nq::ui::addAudioTrack (services, 2, showError);
    view->selectTrack (rest->tracks.getAudioTracks()[0]);

    const auto shared = SharedSettings::defaultFile();
    // The default file is shared beyond this test. One left from elsewhere would decide the
    // language, so it is removed before the fallback is checked.
    ASSERT_TRUE (!shared.exists() || shared.deleteFile());
    const auto state = nq::ui::menuStateFrom (services, *view, keys);
    EXPECT_TRUE (state.projectOpen);
    EXPECT_TRUE (state.canUndo);
    EXPECT_TRUE (state.trackSelected);
    EXPECT_FALSE (state.hasUpdateAddress);
    ASSERT_EQ (state.tracks.size(), 1u);
    EXPECT_EQ (state.tracks[0].name, "Audio 1");
    for (const auto& plugin : state.instruments)
        EXPECT_TRUE (plugin.isInstrument) << plugin.name;
    // without the shared settings file the language falls back to the system's
    const auto fallback = LanguageSetting::fromSystem (nq::plugins::i18n::systemLanguage());
    const auto studio = nq::ui::buildMainMenu (5, state);
    // The expected tick comes from the system's language, so the test holds on machines set to
    // either one.
    EXPECT_EQ (findItem (studio, 9000)->isTicked, fallback == Language::English);
    EXPECT_EQ (findItem (studio, 9001)->isTicked, fallback == Language::German);

    ASSERT_TRUE (LanguageSetting (SharedSettings (shared)).choose (Language::German));
    // The language is read again for each new state: the choice just stored shows up without
    // restarting anything.
    const auto german = nq::ui::buildMainMenu (5, nq::ui::menuStateFrom (services, *view, keys));
    EXPECT_TRUE (findItem (german, 9001)->isTicked);
    EXPECT_FALSE (findItem (german, 9000)->isTicked);
    // Removed again, so that German doesn't carry over into tests that read the same file.
    shared.deleteFile();

    closeProject();
    // The same services are asked once more after the project has closed; the tracks have to be
    // gone instead of being left from before.
    const auto closed = nq::ui::menuStateFrom (services, *view, keys);
    EXPECT_FALSE (closed.projectOpen);
    EXPECT_TRUE (closed.tracks.empty());
}
} // namespace mainMenusTests

namespace mainMenusTests
{
// The pop-up windows on screen: the framework's own menu window class.
juce::Array<juce::Component*> menuWindows()
{
    juce::Array<juce::Component*> found;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); juce::String (typeid (*c).name()).contains ("MenuWindow"))
            found.add (c);
    return found;
}

juce::Component* waitForMenuWindow()
{
    juce::Component* shown = nullptr;
    // A menu opens through the message queue, so its window is waited for. One that isn't showing
    // yet or has no size doesn't count, since it couldn't be painted. The result stays null if
    // none appears in time.
    nq::test::waitUntil (
        [&shown]
        {
            for (auto* c : menuWindows())
                if (c->isShowing() && !c->getBounds().isEmpty())
                    shown = c;
            return shown != nullptr;
        });
    return shown;
}

// Dismissing only asks the menus to close; their windows disappear while messages are handled.
// False means that one was still there when the wait ran out.
bool closeMenus()
{
    PopupMenu::dismissAllActiveMenus();
    return nq::test::waitUntil ([] { return menuWindows().isEmpty(); });
}

TEST_F (MainMenusTest, SnapshotOfTheOpenEditMenu)
{
    ASSERT_TRUE (nq::test::xDisplayAvailable());
    keys.setKeys (Command::save, { juce::KeyPress (juce::KeyPress::F12Key) });
    MenuState state { keys };
    state.projectOpen = true;
    state.canUndo = true;
    state.canPerformClipAction = [] (nq::ui::ClipAction action) { return action != nq::ui::ClipAction::paste; };

    nq::ui::NqLookAndFeel lookAndFeel;
    juce::Component host;
    host.setBounds (40, 40, 300, 24);
    host.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    host.setVisible (true);
    // menus still open when the test ends would outlive their look and their target
    const struct MenusClosed
    {
        // Declared after the look and the host, so it is destroyed before them, also when a failed
        // ASSERT leaves the test early.
        ~MenusClosed() { closeMenus(); }
    } menusClosed;
    auto menu = nq::ui::buildMainMenu (1, state);
    menu.setLookAndFeel (&lookAndFeel);
    // Returns at once and lets the menu open later. The menu is shown beside the host, which
    // therefore has to be on the desktop already.
    menu.showMenuAsync (PopupMenu::Options().withTargetComponent (&host));

    // painted at once: the framework may close a menu of a window without focus at any later turn
    auto* window = waitForMenuWindow();
    ASSERT_NE (window, nullptr);
    const auto image = window->createComponentSnapshot (window->getLocalBounds());
    EXPECT_GT (image.getHeight(), 300);
    EXPECT_TRUE (nq::test::saveSnapshot (image, "edit-menu"));
    // Looks at the top 300 rows, a part the height check above expects to exist. An empty
    // background would give a share near 0, so 0.03 tells whether items were drawn.
    EXPECT_GT (nq::test::inkShare (image, image.getBounds().withHeight (300)), 0.03) << "the items are written";

    // the file menu opened the same way shows the bound key
    ASSERT_TRUE (closeMenus());
    // The edit menu has to be gone by now, because waitForMenuWindow takes any menu that is
    // showing and could return the old one.
    auto file = nq::ui::buildMainMenu (0, state);
    file.setLookAndFeel (&lookAndFeel);
    file.showMenuAsync (PopupMenu::Options().withTargetComponent (&host));
    auto* fileWindow = waitForMenuWindow();
    ASSERT_NE (fileWindow, nullptr);
    const auto fileImage = fileWindow->createComponentSnapshot (fileWindow->getLocalBounds());
    EXPECT_TRUE (nq::test::saveSnapshot (fileImage, "file-menu"));
    EXPECT_TRUE (nq::test::textsDrawnBy (*fileWindow).joinIntoString (" ").contains ("F12"));
    // Cuts off the left three quarters: of a width of 400, the 100 columns from 300 on remain,
    // where the keys stand.
    const auto keyColumn = fileImage.getBounds().withTrimmedLeft (fileImage.getWidth() * 3 / 4);
    EXPECT_GT (nq::test::inkShare (fileImage, keyColumn), 0.005) << "the keys are written at the right";
    EXPECT_TRUE (closeMenus());
}
} // namespace mainMenusTests
