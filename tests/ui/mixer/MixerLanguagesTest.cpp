/*
 * Builds the inspector, the mix console and the plug-in scan list through factories handed to a
 * helper that checks them in both interface languages, with the texts that are names and so stay
 * the same passed as exceptions. The plug-in manager test then looks at the category texts its
 * table draws, switches to German and checks the translated options menu.
 */
#include "InspectorTestSupport.h"
#include "LanguageSweep.h"
#include "nq/test/Snapshots.h"

#include "nq/ui/mixer/MixConsole.h"
#include "nq/ui/plugins/PluginManagerWindow.h"

namespace
{
using MixerLanguagesTest = nq::test::InspectorTest;
using PluginManagerLanguagesTest = nq::test::MixerViewsTest<nq::test::ServicesTest>;

TEST_F (MixerLanguagesTest, TheInspectorAndTheMixConsoleSpeakTheInterfaceLanguage)
{
    auto& bass = addTrack ("Bass");
    // Declared outside the factory, because the factory returns a reference and the console must
    // outlive that call.
    std::unique_ptr<nq::ui::MixConsole> console;
    nq::test::expectBothLanguagesClean (
        [&]() -> juce::Component&
        {
            auto& panel = makeInspector();
            panel.setTrack (&bass);
            // The file name follows the language in force: if the key comes back unchanged the
            // picture is the English one, otherwise the German one.
            nq::test::saveSnapshot (panel.createComponentSnapshot (panel.getLocalBounds()),
                                    "inspector-" + juce::String (juce::translate ("Unbake") == "Unbake" ? "en" : "de"));
            return panel;
        },
        { "Bass" });
    nq::test::expectBothLanguagesClean (
        [&]() -> juce::Component&
        {
            console = std::make_unique<nq::ui::MixConsole> (*projectService, *tracks, *mixer, *plugins, *sends);
            console->setSize (600, 400);
            return *console;
        },
        { "Bass" });
}

TEST_F (PluginManagerLanguagesTest, ThePluginManagerShowsCategoriesAndItsMenuInTheInterfaceLanguage)
{
    // the plug-ins' own names, makers and formats are names in both languages
    juce::StringArray names;
    for (const auto& type : plugins->getKnownPluginList().getTypes())
        for (const auto& name : { type.name, type.manufacturerName, type.pluginFormatName })
            names.addIfNotAlreadyThere (name);

    // Owned here for the same reason as the console above, and also because the table is read
    // again after the sweep.
    std::unique_ptr<nq::ui::PluginManagerWindow> window;
    nq::test::expectBothLanguagesClean (
        [&]() -> juce::Component&
        {
            window = std::make_unique<nq::ui::PluginManagerWindow> (*plugins);
            auto& list = window->getScanList();
            list.setSize (900, 2000); // every built-in row in view
            list.getTableListBox().updateContent();
            return list;
        },
        names);

    const auto cells = nq::test::textsDrawnBy (window->getScanList().getTableListBox());
    // Categories are stored under German keys, so a drawn "Dynamik" would mean that the key
    // reached the screen untranslated.
    EXPECT_TRUE (cells.contains ("Dynamics")) << cells.joinIntoString (" | ");
    EXPECT_FALSE (cells.contains ("Dynamik"));

    // Stands before the switch to German and lives to the end of the test, so it spans everything
    // done in that language.
    nq::test::EnglishAfterwards english;
    nq::plugins::i18n::Translator::apply (nq::plugins::i18n::Language::German, nq::test::programTables());
    auto menu = window->getScanList().createOptionsMenu();
    nq::ui::PluginManagerWindow::translateScanMenu (menu);
    juce::StringArray items;
    // The second argument makes the iterator go into submenus too, so nested entries are checked
    // as well.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        items.add (it.getItem().text);
    // Separators have no text and would only clutter the failure message.
    items.removeEmptyStrings();
    EXPECT_TRUE (items.contains ("Nach neuen oder geänderten VST3-Plugins suchen")) << items.joinIntoString (" | ");
    for (const auto& item : items)
        EXPECT_FALSE (item.startsWith ("Scan ") || item.startsWith ("Remove ") || item.contains ("plug-in")) << item;
}
} // namespace
