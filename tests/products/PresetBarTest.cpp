/*
 * Drives a preset bar against a preset manager and checks the name it shows, its menu, the field
 * for saving, the layout and the icons. Each test gets a new product with a preset folder in a
 * scratch folder, and builds the bar itself, because some need presets or a language in place
 * first. Clicks and menu choices are simulated by calling the handlers. The displayed name doubles
 * as the place for the reason when a save or a load fails.
 */
#include "LanguageFixture.h"
#include "TestProduct.h"
#include "nq/test/FullDisk.h"
#include "nq/test/ScratchFolder.h"
#include "nq/test/Snapshots.h"

#include "nq/plugins/ui/PresetBar.h"
#include "nq/plugins/ui/Theme.h"

#include <gtest/gtest.h>

namespace
{
using nq::plugins::ui::IconButton;
using nq::plugins::ui::PresetBar;

struct MenuEntry
{
    int id;
    juce::String text;
    bool enabled, ticked, header, separator;
};

std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;
    // Reads the top level only, as the iterator does not enter submenus unless told to.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        entries.push_back (
            { item.itemID, item.text, item.isEnabled, item.isTicked, item.isSectionHeader, item.isSeparator });
    }
    return entries;
}

class PresetBarTest : public nq::test::LanguageFixture
{
protected:
    void SetUp() override
    {
        // The base goes first here and last in TearDown, so the product lives wholly within the
        // language set-up.
        LanguageFixture::SetUp();
        product = std::make_unique<nq::test::TestProduct> (folder);
    }

    void TearDown() override
    {
        product.reset();
        LanguageFixture::TearDown();
    }

    nq::plugins::presets::PresetManager& presets() { return product->presets; }

    nq::test::ScratchFolder scratch { "nq-presetbar" };
    juce::File folder = scratch / "presets";
    std::unique_ptr<nq::test::TestProduct> product;
};

TEST_F (PresetBarTest, ShowsTheCurrentPresetAndMarksOneThatIsNotListed)
{
    PresetBar bar (presets());
    EXPECT_EQ (bar.getDisplayedName(), "(no preset)");

    ASSERT_TRUE (presets().saveUserPreset ("Lead").has_value());
    EXPECT_EQ (bar.getDisplayedName(), "Lead");

    // A host restores a state whose preset is gone; no notification comes, the bar's timer notices.
    product->getParameterState().state.setProperty ("presetName", "Gone", nullptr);
    // Timers fire only while messages are dispatched, so the loop has to run for a while.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (400);
    EXPECT_EQ (bar.getDisplayedName(), "Gone *");
}

TEST_F (PresetBarTest, StepsAndLoadsThroughTheManager)
{
    for (const char* name : { "One", "Two" })
        presets().addFactoryPreset (name, "Clean", presets().captureState());
    PresetBar bar (presets());

    // With no current preset, next takes the first; previous then wraps round from the first to
    // the last.
    bar.getNextButton().onClick();
    EXPECT_EQ (bar.getDisplayedName(), "One");
    bar.getPreviousButton().onClick();
    EXPECT_EQ (bar.getDisplayedName(), "Two");
    // Menu ids are one more than the preset's index, because 0 is what a menu returns when it is
    // dismissed.
    bar.handleMenuResult (1);
    EXPECT_EQ (bar.getDisplayedName(), "One");
    bar.handleMenuResult (0);
    EXPECT_EQ (bar.getDisplayedName(), "One");
}

TEST_F (PresetBarTest, AnEmptyListOffersOnlyTheFolder)
{
    PresetBar bar (presets());
    const auto entries = entriesOf (bar.buildMenu());

    ASSERT_EQ (entries.size(), 3u);
    EXPECT_EQ (entries[0].id, -1);
    EXPECT_EQ (entries[0].text, "No presets yet");
    EXPECT_FALSE (entries[0].enabled);
    EXPECT_TRUE (entries[1].separator);
    EXPECT_EQ (entries[2].id, PresetBar::openFolderItem);
    EXPECT_EQ (entries[2].text, "Open preset folder...");
}

TEST_F (PresetBarTest, TheMenuGroupsPresetsUnderTheirCategories)
{
    // The language is stored first and then applied, both before the menu is built, so that its
    // texts come out in German.
    storeLanguage ("de");
    nq::products::applySharedLanguage (nq::products::productTranslations ({}));
    presets().addFactoryPreset ("Glass", "Clean", presets().captureState());
    presets().addFactoryPreset ("Sparkle", "Clean", presets().captureState());
    presets().addFactoryPreset ("Edge", "Crunch", presets().captureState());
    ASSERT_TRUE (presets().saveUserPreset ("Mine").has_value());
    ASSERT_TRUE (presets().load (1).has_value());
    PresetBar bar (presets());

    juce::StringArray shown;
    for (const auto& entry : entriesOf (bar.buildMenu()))
    {
        if (entry.header)
            shown.add ("[" + entry.text + "]");
        else if (entry.separator)
            shown.add ("---");
        else
            shown.add (juce::String (entry.id) + " " + entry.text + (entry.ticked ? " *" : ""));
    }

    // Ids count on across the headings, and the user's own presets follow the factory categories,
    // whose names stay as given. The tick is on id 2 because index 1 was loaded.
    EXPECT_EQ (shown.joinIntoString ("|"),
               juce::String::fromUTF8 ("[Clean]|1 Glass|2 Sparkle *|[Crunch]|3 Edge|[Eigene]|4 Mine|---|-2 "
                                       "Preset-Ordner öffnen…"));
}

TEST_F (PresetBarTest, SavingFromTheNameField)
{
    presets().addFactoryPreset ("Start", "Clean", presets().captureState());
    ASSERT_TRUE (presets().load (0).has_value());
    PresetBar bar (presets());
    bar.setSize (300, 26);

    bar.beginSave();
    EXPECT_TRUE (bar.getNameEditor().isVisible());
    EXPECT_EQ (bar.getNameEditor().getText(), "Start");
    EXPECT_EQ (bar.getNameEditor().getBounds(), bar.getNameButton().getBounds());

    bar.getNameEditor().setText ("My Sound");
    bar.commitSave();
    EXPECT_FALSE (bar.getNameEditor().isVisible());
    EXPECT_EQ (bar.getDisplayedName(), "My Sound");
    EXPECT_TRUE (folder.getChildFile ("My Sound.nqpreset").existsAsFile());

    bar.beginSave();
    // An empty name closes the field as well, and the reason appears where the name stood.
    bar.getNameEditor().setText ("");
    bar.commitSave();
    EXPECT_FALSE (bar.getNameEditor().isVisible());
    EXPECT_EQ (bar.getDisplayedName(), "The preset needs a name");

    bar.beginSave();
    bar.getNameEditor().setText ("Not saved");
    bar.cancelSave();
    EXPECT_FALSE (folder.getChildFile ("Not saved.nqpreset").exists());
}

TEST_F (PresetBarTest, LayoutGivesTheButtonsTheirWidthFirst)
{
    PresetBar bar (presets());
    bar.setSize (60, 24);
    // At a width of 60 the outer buttons take 26 each, next gets the remaining 8 and the name
    // nothing.
    EXPECT_EQ (bar.getPreviousButton().getBounds(), juce::Rectangle<int> (0, 0, 26, 24));
    EXPECT_EQ (bar.getSaveButton().getBounds(), juce::Rectangle<int> (34, 0, 26, 24));
    EXPECT_EQ (bar.getNextButton().getBounds(), juce::Rectangle<int> (26, 0, 8, 24));
    EXPECT_EQ (bar.getNameButton().getWidth(), 0);

    bar.setSize (300, 26);
    // With room to spare there are gaps of 4: the name starts at 26 + 4 = 30, next at 30 + 214 + 4
    // = 248, and 248 + 26 = 274 leaves 26 for save.
    EXPECT_EQ (bar.getNameButton().getBounds(), juce::Rectangle<int> (30, 0, 214, 26));
    EXPECT_EQ (bar.getNextButton().getBounds(), juce::Rectangle<int> (248, 0, 26, 26));
}

TEST_F (PresetBarTest, IconButtonsDrawTheirIconInsetByAFifthOfTheWidth)
{
    // A fifth of 30 is 6, taken off all four sides: 30 - 12 = 18 and 20 - 12 = 8. In the second
    // case 10 - 12 would be negative, and the height is held at 0.
    EXPECT_EQ (IconButton::iconArea ({ 0.0f, 0.0f, 30.0f, 20.0f }), juce::Rectangle<float> (6.0f, 6.0f, 18.0f, 8.0f));
    EXPECT_EQ (IconButton::iconArea ({ 0.0f, 0.0f, 30.0f, 10.0f }).getHeight(), 0.0f);

    juce::Path line;
    // A level line at half height, so the middle pixel (15, 10) of the 30 by 20 button lies on it.
    line.startNewSubPath (0.0f, 0.5f);
    line.lineTo (1.0f, 0.5f);
    IconButton button (line, "Tip", true);
    button.setSize (30, 20);
    EXPECT_EQ (button.getTooltip(), "Tip");
    EXPECT_EQ (button.getName(), "Tip");

    auto drawnIn = [&button] (juce::Colour expected)
    {
        const auto picture = button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);
        const auto drawn = picture.getPixelAt (15, 10);
        // The alpha check rules out a pixel that was not drawn, and the tolerance of 3 a channel
        // absorbs rounding.
        return drawn.getAlpha() > 100 && std::abs (drawn.getRed() - expected.getRed()) < 4 &&
               std::abs (drawn.getGreen() - expected.getGreen()) < 4 &&
               std::abs (drawn.getBlue() - expected.getBlue()) < 4;
    };
    EXPECT_TRUE (drawnIn (nq::plugins::ui::theme::textSecondary));
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (drawnIn (nq::plugins::ui::theme::accent));
    // The toggle is still on, so this also shows that disabled wins over toggled.
    button.setEnabled (false);
    EXPECT_TRUE (drawnIn (nq::plugins::ui::theme::textDisabled));
}
} // namespace

// A full disk used to leave the preset empty while the bar showed its name as saved; loading the
// empty file then did nothing at all.
TEST_F (PresetBarTest, APresetSavedOnAFullDiskStaysWholeAndTheBarSaysWhy)
{
    ASSERT_TRUE (presets().saveUserPreset ("Lead").has_value());
    const auto file = folder.getChildFile ("Lead.nqpreset");
    const auto before = file.loadFileAsString();
    // More than the 64 given to FullDisk below, so the preset cannot fit; it also keeps the later
    // comparison from being one of two empty texts.
    ASSERT_GT (before.length(), 100);
    PresetBar bar (presets());

    {
        nq::test::FullDisk disk (64);
        bar.beginSave();
        // The same name as the preset saved above: the failed write must leave the older file as
        // it was.
        bar.getNameEditor().setText ("Lead");
        bar.commitSave();
    }
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << "no temporary is left";
    EXPECT_EQ (bar.getDisplayedName(), "Cannot write preset: " + file.getFullPathName() + " (the disk is full)");
    {
        // For a person to look at: the reason where the name stands.
        bar.setSize (520, 26);
        juce::Image image (juce::Image::ARGB, bar.getWidth(), bar.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (nq::plugins::ui::theme::backgroundBase);
        bar.paintEntireComponent (g, false);
        EXPECT_TRUE (nq::test::saveSnapshot (image, "presetbar-full-disk"));
    }

    // A preset emptied elsewhere is refused in words, not silently.
    ASSERT_TRUE (file.deleteFile() && file.create());
    presets().rescanUserPresets();
    // Lead is the only preset, so its id is 1; its file is there but empty.
    bar.handleMenuResult (1);
    EXPECT_EQ (bar.getDisplayedName(), "Cannot read preset: Lead");
}
