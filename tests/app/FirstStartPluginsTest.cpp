/*
 * Starts the whole application as on a user's first start and checks that the shipped VST3
 * plug-ins appear in its menus and in the user's VST3 folder. One test body runs for several
 * layouts: the build tree, an installed tree, and an installed tree where the user already has a
 * copy of one plug-in. The program path handed to the application differs between build tree and
 * installed tree. Application data and the .vst3 folder under the home directory are deleted
 * before and after each run, so that nothing found comes from an earlier start.
 */
#include "nq/app/Application.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/test/ScratchFolder.h"
#include "nq/test/Snapshots.h"
#include "nq/test/TemporaryHome.h"
#include "nq/test/WaitUntil.h"
#include "nq/ui/plugins/PluginMenu.h"
#include "nq/ui/window/ProjectWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace
{
const juce::StringArray shippedInstruments { "Kettavo", "Ondrel", "Sostavo" };
const juce::StringArray shippedEffects { "Brasko" };
// Holds the names of both lists above. The installed tree and the marker check go by this list,
// the menu checks by the other two, so a plug-in has to be entered in both places.
const juce::StringArray shippedBundles { "Brasko", "Kettavo", "Ondrel", "Sostavo" };

juce::File home() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }

/** A link where the file system allows it (the program is large), else a copy. */
void placeFile (const juce::File& from, const juce::File& to)
{
    // A hard link cannot be made in a folder that does not exist yet.
    to.getParentDirectory().createDirectory();
    std::error_code error;
    // The overload with an error code does not throw. Any failure, such as a target on another
    // file system, leads to the copy below.
    std::filesystem::create_hard_link (from.getFullPathName().toStdString(), to.getFullPathName().toStdString(), error);
    if (error)
    {
        // A failed assertion returns from this helper only; the test is marked as failed, but the
        // caller carries on.
        ASSERT_TRUE (from.copyFileTo (to)) << to.getFullPathName();
    }
}

/** What "cmake --install" lays out: the program in "bin", each bundle's library under "lib/vst3". */
juce::File makeInstalledTree (const juce::File& prefix)
{
    const auto program = prefix.getChildFile ("bin/Tolvane");
    placeFile (juce::File (NQ_TOLVANE_EXECUTABLE), program);
    for (const auto& name : shippedBundles)
    {
        // The path inside the bundle is the same at source and target, as a host looks for the
        // library at this place in a Linux VST3 bundle.
        const auto library = "Contents/x86_64-linux/" + name + ".so";
        placeFile (juce::File (NQ_VST3_BUILD_DIR).getChildFile (name + ".vst3").getChildFile (library),
                   prefix.getChildFile ("lib/vst3/" + name + ".vst3").getChildFile (library));
    }
    return program;
}

juce::ResizableWindow* findMainWindow()
{
    // Gives null while no project window exists, a state the polling in the test has to cope with.
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* w = dynamic_cast<nq::ui::ProjectWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            return w;
    return nullptr;
}

/** The plug-in names a menu offers, each item's text up to its format or version. */
juce::StringArray itemNames (const juce::PopupMenu& menu)
{
    juce::StringArray names;
    // The second argument makes the iterator enter submenus, so grouped plug-ins are found too. A
    // text such as "Kettavo 1.0" gives "Kettavo"; a text without a space is kept whole.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        names.add (it.getItem().text.upToFirstOccurrenceOf (" ", false, false));
    return names;
}

const juce::PopupMenu* findSubMenu (const juce::PopupMenu& menu, const juce::String& text)
{
    // Looks at the top level only. The returned pointer belongs to the menu passed in and is valid
    // only as long as that menu lives.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text && it.getItem().subMenu != nullptr)
            return it.getItem().subMenu.get();
    return nullptr;
}

void saveMenuSnapshot (const juce::PopupMenu& menu, const juce::String& layoutName)
{
    // Showing a menu is not a const operation, hence the copy.
    juce::PopupMenu copy (menu);
    copy.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ 100, 100, 1, 1 }));
    // The popup opens asynchronously, so the message loop has to run before there is something to
    // capture.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    auto& desktop = juce::Desktop::getInstance();
    // Takes the last desktop component for the popup. If it is missing or not showing, the picture
    // is left out and the test goes on.
    auto* popup = desktop.getNumComponents() > 0 ? desktop.getComponent (desktop.getNumComponents() - 1) : nullptr;
    if (popup != nullptr && popup->isShowing())
    {
        nq::test::saveSnapshot (popup->createComponentSnapshot (popup->getLocalBounds()),
                                "first-start-instrument-menu-" + layoutName);
    }
    // Closing is asynchronous as well; the short run of the loop lets the popup go before the
    // application is shut down.
    juce::PopupMenu::dismissAllActiveMenus();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

struct Layout
{
    // Becomes part of the test's name and of the snapshot's file name, so it may hold only
    // letters, digits and underscores.
    const char* name;
    bool installed; // false: the build tree itself, as the README starts it
    bool usersOwnCopy; // the user's VST3 folder already holds a copy of Ondrel of their own
};

// GoogleTest finds this by argument-dependent lookup and prints the layout's name in messages
// instead of its raw bytes.
void PrintTo (const Layout& layout, std::ostream* out) { *out << layout.name; }

class FirstStart : public ::testing::TestWithParam<Layout>
{
protected:
    void SetUp() override
    {
        // A first start: no settings, no known plug-ins, nothing in the user's VST3 folder.
        nq::test::forgetApplicationData ("Tolvane");
        home().getChildFile (".vst3").deleteRecursively();
    }
    void TearDown() override
    {
        nq::test::forgetApplicationData ("Tolvane");
        home().getChildFile (".vst3").deleteRecursively();
    }

    nq::test::ScratchFolder prefix { "installed" };
};
} // namespace

TEST_P (FirstStart, FindsTheShippedPluginsInTheMenusWithoutAScan)
{
    const auto layout = GetParam();
    const auto program = layout.installed ? makeInstalledTree (prefix.get()) : juce::File (NQ_TOLVANE_EXECUTABLE);
    if (layout.usersOwnCopy)
    {
        // Only the library is placed, without a .nq-bundled file beside it; the marker check at
        // the end depends on that. It has to be there before the application starts.
        const auto library = juce::String ("Contents/x86_64-linux/Ondrel.so");
        placeFile (juce::File (NQ_VST3_BUILD_DIR).getChildFile ("Ondrel.vst3").getChildFile (library),
                   home().getChildFile (".vst3/Ondrel.vst3").getChildFile (library));
    }

    auto app = std::make_unique<nq::app::Application> (program);
    app->initialise ({});
    // The shipped bundles are installed and listed on the message loop after the start: it runs until
    // the menu offers them (on a busy machine that takes longer than any fixed time).
    const auto instrumentNames = []
    {
        // Window and menu are looked up anew on each call, because both can still be missing or
        // incomplete while the application starts.
        auto* shown = dynamic_cast<nq::ui::ProjectWindow*> (findMainWindow());
        if (shown == nullptr)
            return juce::StringArray();
        const auto menu = shown->getContent().getMenuBar().getModel()->getMenuForIndex (2, {});
        // The submenu points into the local menu, so its names are copied out before that menu is
        // destroyed.
        const auto* sub = findSubMenu (menu, TRANS ("Instrument track"));
        return sub != nullptr ? itemNames (*sub) : juce::StringArray();
    };
    // The outcome of the wait is not used: the checks below say which name is missing.
    nq::test::waitUntil (
        [&]
        {
            const auto names = instrumentNames();
            return std::all_of (std::begin (shippedInstruments), std::end (shippedInstruments),
                                [&] (const auto& name) { return names.contains (name); });
        });

    auto* window = dynamic_cast<nq::ui::ProjectWindow*> (findMainWindow());
    ASSERT_NE (window, nullptr);
    auto& content = window->getContent();
    // Kept in a local variable because instrumentMenu points into it.
    const auto trackMenu = content.getMenuBar().getModel()->getMenuForIndex (2, {});
    const auto* instrumentMenu = findSubMenu (trackMenu, TRANS ("Instrument track"));
    ASSERT_NE (instrumentMenu, nullptr);
    const auto instruments = itemNames (*instrumentMenu);
    const auto effects =
        itemNames (nq::ui::buildPluginMenu (content.getServices().pluginService.getAvailableEffects(), 1));
    // Tests for presence, not for equal lists, so further plug-ins in the menu do no harm.
    for (const auto& name : shippedInstruments)
        EXPECT_TRUE (instruments.contains (name))
            << name.toStdString() << " in " << instruments.joinIntoString (", ").toStdString();
    for (const auto& name : shippedEffects)
        EXPECT_TRUE (effects.contains (name))
            << name.toStdString() << " in " << effects.joinIntoString (", ").toStdString();

    // Installed for every other host too; a copy of the user's own is left as it was.
    for (const auto& name : shippedBundles)
    {
        const auto marker = home().getChildFile (".vst3").getChildFile (name + ".vst3/.nq-bundled");
        // Over three layouts and four bundles, the marker is expected in every case but one:
        // Ondrel in the layout with the user's own copy.
        EXPECT_EQ (marker.existsAsFile(), !(layout.usersOwnCopy && name == "Ondrel")) << name.toStdString();
    }

    // The picture is taken only if the first entry opens a submenu; otherwise it is skipped
    // without a failure.
    juce::PopupMenu::MenuItemIterator first (*instrumentMenu);
    if (first.next() && first.getItem().subMenu != nullptr)
        saveMenuSnapshot (*first.getItem().subMenu, layout.name);
    // The application ends inside the test body, so TearDown() deletes its data when it is no
    // longer running.
    app->shutdown();
    app.reset();
}

// The last argument names each instance after its layout; without it the instances would be
// numbered.
INSTANTIATE_TEST_SUITE_P (Layouts, FirstStart,
                          ::testing::Values (Layout { "BuildTree", false, false },
                                             Layout { "InstalledTree", true, false },
                                             Layout { "InstalledTreeWithTheUsersOwnCopy", true, true }),
                          [] (const auto& p) { return std::string (p.param.name); });
