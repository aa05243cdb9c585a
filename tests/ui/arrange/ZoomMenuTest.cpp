/*
 * Tests the zoom menu from its item list to the effect of each choice on the visible time range.
 * Menus are built and compared as text outlines, and choices are made by passing an item's number
 * straight to the handler, so no pop-up has to open. Saving a preset runs through a real alert
 * window, whose answer arrives by way of the message loop. Presets live in the engine's settings,
 * which the tests share, so the fixture clears them before and after each test.
 */
#include "DialogAlerts.h"
#include "MenuOutline.h"
#include "WindowActionsFixture.h"

#include "nq/te/engine/Engine.h"
#include "nq/ui/window/MenuSeam.h"
#include "nq/ui/arrange/ZoomMenu.h"

namespace zoomMenuTests
{
// Adds shortcut keys and preset clean-up to the window fixture, and starts each test with 0 to 20
// s in view.
class ZoomMenuTest : public nq::test::WindowActionsTest
{
protected:
    void SetUp() override
    {
        WindowActionsTest::SetUp();
        // A skip or fatal failure inside the base set-up only leaves that function, so it has to
        // be checked here before the view is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        view->showTimeRange (0.0, 20.0);
        clearStoredPresets();
    }
    // the engine's settings outlive each test
    void clearStoredPresets()
    {
        // Overwrites the stored text under the same key that the malformed preset test writes to.
        context->getEngine().getPropertyStorage().setPropertyItem (nq::te::SettingID::invalid, "nqZoomPresets",
                                                                   juce::String());
    }
    void TearDown() override
    {
        // Alerts left open by a test that stopped early are closed while the fixture's objects
        // still exist.
        nq::test::dismissAlerts ("Save zoom");
        // Google Test runs TearDown even when SetUp was skipped or failed, so the clean-up depends
        // on the set-up having come far enough.
        if (rest != nullptr)
            clearStoredPresets();
        WindowActionsTest::TearDown();
    }

    void expectVisible (double start, double end)
    {
        const auto [from, to] = view->getVisibleRange();
        EXPECT_NEAR (from, start, 0.01);
        EXPECT_NEAR (to, end, 0.01);
    }

    // These three are built in the order declared, each from the one before, so the order matters.
    // The keys get a settings file of their own in the fixture's folder.
    nq::te::PropertyStorage keySettings { folder / "Keys.xml", folder.get() };
    nq::services::ShortcutService shortcuts { keySettings };
    nq::ui::KeyBindings keys { shortcuts };
};

// Keeps the presets in the order written, which decides their item numbers in the menu.
juce::Array<nq::services::ZoomPreset> presetList (std::initializer_list<nq::services::ZoomPreset> presets)
{
    juce::Array<nq::services::ZoomPreset> list;
    for (const auto& preset : presets)
        list.add (preset);
    return list;
}

TEST (ZoomPresetName, RoundsHalvesToTheEvenNeighbour)
{
    // Rounding halves up would give 13 here. 12.5 goes down to 12 and 13.5 up to 14, both even.
    EXPECT_EQ (nq::ui::defaultZoomPresetName (12.5), "Zoom 12 s");
    EXPECT_EQ (nq::ui::defaultZoomPresetName (13.5), "Zoom 14 s");
    EXPECT_EQ (nq::ui::defaultZoomPresetName (7.49), "Zoom 7 s");
}

TEST_F (ZoomMenuTest, MenuShowsKeysBarsAndPresetsOrThePlaceholder)
{
    // In the outline a number follows each #, and "off" marks an item that can't be chosen.
    // Commands use 1 to 5 and bar counts start at 100. Without presets the placeholder appears and
    // the delete submenu is left out.
    EXPECT_EQ (nq::test::outlineOf (nq::ui::buildZoomMenu (keys, {})),
               (juce::StringArray {
                   "Whole project\tShift+F #1", "To selection\tAlt+S #2", "Zoom in\tH #3", "Zoom out\tG #4", "[Bars]",
                   "1 bar #100", "4 bars #101", "16 bars #102", "64 bars #103", "[Custom presets]",
                   "(none yet, \"Save current zoom\" creates one) #-1 off", "---", "Save current zoom... #5" }));
    // With its shortcut removed, the item loses its key text but keeps its number.
    keys.setKeys (nq::ui::Command::zoomIn, {});
    const auto withPresets =
        nq::test::outlineOf (nq::ui::buildZoomMenu (keys, presetList ({ { "Close", 4.0 }, { "Wide", 30.0 } })));
    EXPECT_EQ (withPresets[2], "Zoom in #3");
    // A preset's place in the list is added to 200 for showing it and to 300 for deleting it, so
    // "Wide" at index 1 is 201 and 301.
    EXPECT_EQ (withPresets.joinIntoString ("|").fromFirstOccurrenceOf ("[Custom presets]|", false, false),
               "Close #200|Wide #201|---|Save current zoom... #5|> Delete preset|  Close #300|  Wide #301");
}

TEST_F (ZoomMenuTest, ChoicesSetTheVisibleRange)
{
    auto services = ui();
    const auto presets = presetList ({ { "Wide", 30.0 } });
    // 2-second bars: four bars from the bar line before the view's start
    for (const double start : { 5.3, 6.0 })
    {
        view->showTimeRange (start, start + 20.0);
        expectVisible (start, start + 20.0);
        // Both starts are expected to land on 4 s. For 5.3 s that is the bar line before it, and
        // four bars of 2 s end at 12 s.
        nq::ui::performZoomChoice (101, services, *view, presets, showError);
        expectVisible (4.0, 12.0);
    }
    view->showTimeRange (12.0, 20.0);
    // A preset keeps the left edge and changes only the width: 12 + 30 = 42 s.
    nq::ui::performZoomChoice (200, services, *view, presets, showError);
    expectVisible (12.0, 42.0);

    nq::ui::performZoomChoice (2, services, *view, presets, showError);
    EXPECT_EQ (errors, juce::StringArray { "Nothing selected: select clips or a range first." });
    nq::ui::performZoomChoice (201, services, *view, presets, showError); // no such preset
    // 0 is what a JUCE menu returns when it is closed without a choice.
    nq::ui::performZoomChoice (0, services, *view, presets, showError);
    // The failed selection zoom, the unknown preset and the empty choice all left the range as it
    // was.
    expectVisible (12.0, 42.0);

    // a preset another window already deleted
    nq::ui::performZoomChoice (300, services, *view, presets, showError);
    // A total of two also shows that choices 201 and 0 raised no error. "Wide" is only in the
    // local list and was never stored, so deleting it fails.
    EXPECT_EQ (errors.size(), 2);
    EXPECT_EQ (errors[1], "Zoom preset not found.");
}

TEST_F (ZoomMenuTest, SavingAsksForANameAndRefusesABlankOne)
{
    auto services = ui();
    // 12.5 s wide, so the suggested name also goes through the rounding to 12.
    view->showTimeRange (2.0, 14.5);
    nq::ui::saveZoomPreset (services, *view, showError);
    auto alerts = nq::test::alertsTitled ("Save zoom");
    ASSERT_EQ (alerts.size(), 1);
    EXPECT_EQ (nq::test::alertText (*alerts[0]), "Name for the current zoom (12.5 seconds visible):");
    ASSERT_NE (alerts[0]->getTextEditor ("name"), nullptr);
    EXPECT_EQ (alerts[0]->getTextEditorContents ("name"), "Zoom 12 s");
    alerts[0]->getTextEditor ("name")->setText ("   ");
    alerts[0]->triggerButtonClick ("Save");
    // The button's click is delivered as a message, so the loop has to run before the error can
    // appear.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (errors, juce::StringArray { "A zoom preset needs a name and a width." });

    nq::ui::saveZoomPreset (services, *view, showError);
    alerts = nq::test::alertsTitled ("Save zoom");
    ASSERT_EQ (alerts.size(), 1);
    // This time the suggested name is accepted unchanged.
    alerts[0]->triggerButtonClick ("Save");
    // Waits up to 50 times 10 ms for the preset to be stored, and stops as soon as it is.
    for (int i = 0; i < 50 && rest->timeline.getZoomPresets().isEmpty(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    const auto stored = rest->timeline.getZoomPresets();
    ASSERT_EQ (stored.size(), 1);
    EXPECT_EQ (stored[0].name, "Zoom 12 s");
    EXPECT_NEAR (stored[0].seconds, 12.5, 0.01);

    // the pop-up offers nothing without a project
    int shown = 0;
    // Takes the place of the real pop-up: counts the menus offered and answers 0, no choice.
    nq::ui::ScopedMenuHandler handler (
        [&] (juce::PopupMenu, const juce::PopupMenu::Options&, nq::ui::MenuReply reply)
        {
            ++shown;
            reply (0);
        });
    juce::TextButton button;
    nq::ui::showZoomMenu (services, *view, keys, button, showError);
    EXPECT_EQ (shown, 1);
    closeProject();
    nq::ui::showZoomMenu (services, *view, keys, button, showError);
    // Still 1: the second call came after the project was closed and offered no menu.
    EXPECT_EQ (shown, 1);
}
} // namespace zoomMenuTests

namespace zoomMenuTests
{
// Writes raw text to the storage, past the normal saving, and reads it back through the timeline
// service.
TEST_F (ZoomMenuTest, StoredPresetsThatAreMalformedReadSafelyInWidthOrder)
{
    auto& storage = context->getEngine().getPropertyStorage();
    const auto store = [&] (const juce::String& text)
    { storage.setPropertyItem (nq::te::SettingID::invalid, "nqZoomPresets", text); };
    const auto names = [&]
    {
        juce::StringArray list;
        for (const auto& preset : rest->timeline.getZoomPresets())
            list.add (preset.name + "=" + juce::String (preset.seconds));
        return list;
    };

    const struct
    {
        // The cases cover text that isn't JSON, an object in place of a list, and 200000 nested
        // brackets, which could exhaust the stack of a recursive parser. In the last one the bad
        // entries are dropped singly and the good ones kept, with 4 s sorted before 30 s.
        juce::String text;
        juce::StringArray expected;
    } cases[] {
        { "", {} },
        { "not json [", {} },
        { R"({"name": "A", "seconds": 4})", {} },
        { juce::String::repeatedString ("[", 200000) + juce::String::repeatedString ("]", 200000), {} },
        { R"([{"name": "Wide", "seconds": 30}, 5, {"name": "Close", "seconds": 4}, {"name": "Bad", "seconds": -1}, {"seconds": "x"}])",
          { "Close=4", "Wide=30" } },
    };
    for (const auto& c : cases)
    {
        store (c.text);
        // The message is cut to 60 characters because the nested case is 400000 long.
        EXPECT_EQ (names(), c.expected) << c.text.substring (0, 60);
    }
    // The last case is still stored here, so the menu numbers follow the sorted order, not the
    // stored one.
    EXPECT_EQ (nq::test::outlineOf (nq::ui::buildZoomMenu (keys, rest->timeline.getZoomPresets()))
                   .joinIntoString ("|")
                   .fromFirstOccurrenceOf ("[Custom presets]|", false, false),
               "Close #200|Wide #201|---|Save current zoom... #5|> Delete preset|  Close #300|  Wide #301");
}
} // namespace zoomMenuTests
