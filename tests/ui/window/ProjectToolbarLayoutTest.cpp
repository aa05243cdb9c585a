/*
 * Pins the tool bar's layout to the pixel: which buttons keep their labels at a width, when the
 * controls wrap into rows of 40 pixels, and how the project name and the MIDI learn hint share
 * what is left. The layout tests call layoutToolbar with a rectangle, then read the height it
 * returns and the bounds it sets. The last test checks the states that updateToolbar gives the
 * controls from the project flag and a predicate over clip actions.
 */
#include "nq/ui/window/ProjectToolbar.h"

#include "nq/test/Snapshots.h"

#include "nq/plugins/ui/Theme.h"

#include <gtest/gtest.h>

namespace nq::ui
{
namespace
{
// A parent with a plain background for the snapshots. It does not lay the tool bar out when its
// size changes, so a test has to call layoutToolbar as well as setSize.
struct Bar : juce::Component
{
    Bar() { toolbar.addTo (*this); }
    void paint (juce::Graphics& g) override { g.fillAll (plugins::ui::theme::backgroundPanel); }
    ProjectToolbar toolbar;
};

juce::StringArray labelledButtonsWithLabel (ProjectToolbar& t)
{
    juce::StringArray names;
    // The order of this list is the order of the names in the expected strings.
    for (auto* b : { &t.newButton, &t.openButton, &t.saveButton, &t.exportButton, &t.addAudioButton,
                     &t.addInstrumentButton, &t.addGroupButton, &t.addFxButton, &t.addFolderButton })
        if (!b->isCompact())
            names.add (b->getLabel());
    return names;
}

// A control sits 4 pixels below the top of its 40-pixel row: y 4 gives row 0 and y 44 gives row 1.
int rowOf (const juce::Component& c) { return (c.getY() - 4) / 40; }
} // namespace

TEST (ProjectToolbarLayout, LabelsGiveWayLastGroupFirstBeforeTheControlsWrap)
{
    // Comes before the components so that it is destroyed after them.
    juce::ScopedJuceInitialiser_GUI gui;
    Bar bar;
    struct Case
    {
        int width;
        const char* labels; // labelled buttons that keep their label
        int height;
    };
    // The limits are tested one pixel apart: Folder loses its label at 2321 and New at 1881. At
    // 1843 even the compact buttons leave too little room for one row, and the height becomes 80.
    const Case cases[] = {
        { 2322, "New Open Save Export Audio Instrument Group FX Folder", 40 },
        { 2321, "New Open Save Export Audio Instrument Group FX", 40 },
        { 1929, "New", 40 },
        { 1882, "New", 40 },
        { 1881, "", 40 },
        { 1844, "", 40 },
        { 1843, "", 80 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        const int height = bar.toolbar.layoutToolbar ({ 0, 0, c.width, 10 });
        EXPECT_EQ (height, c.height);
        EXPECT_EQ (labelledButtonsWithLabel (bar.toolbar).joinIntoString (" "), c.labels);
        for (const auto& item : bar.toolbar.getToolbarItems())
            EXPECT_EQ (rowOf (*item.component), 0) << item.component->getName();
        // A height of 80 puts the project name in row 1 while the controls stay in row 0, so the
        // name is the first to wrap.
        EXPECT_EQ (rowOf (bar.toolbar.projectLabel), c.height / 40 - 1);
        EXPECT_EQ (bar.toolbar.projectLabel.getRight(), c.width - 8);
    }
}

TEST (ProjectToolbarLayout, AtTheInitialWidthTheSecondRowBeginsWithSnapAndHoldsTheLabels)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Bar bar;
    bar.setSize (1280, 80);
    auto& t = bar.toolbar;
    EXPECT_EQ (t.layoutToolbar ({ 0, 0, 1280, 0 }), 80);
    EXPECT_TRUE (labelledButtonsWithLabel (t).isEmpty());
    EXPECT_EQ (t.snapButton.getBounds(), juce::Rectangle<int> (8, 44, 32, 32)); // no group gap at a row's start
    // 8 for the margin, 32 for the snap button and 4 between controls.
    EXPECT_EQ (t.zoomButton.getX(), 44);
    EXPECT_EQ (rowOf (t.midiLearnButton), 1);
    EXPECT_EQ (rowOf (t.projectLabel), 1);
    EXPECT_EQ (t.projectLabel.getX(), t.midiLearnButton.getRight() + 4);

    // A narrow window wraps into further rows; a row starts at the margin, without a group gap.
    const int narrowHeight = t.layoutToolbar ({ 0, 0, 400, 0 });
    // The project name comes last, so its row gives the number of rows: in row 5 the height is
    // 240.
    EXPECT_EQ (narrowHeight, 40 * (rowOf (t.projectLabel) + 1));
    EXPECT_GE (rowOf (t.midiLearnButton), 4);
    const juce::Component* previous = nullptr;
    for (const auto& item : t.getToolbarItems())
    {
        const auto& c = *item.component;
        EXPECT_LE (c.getRight(), 392) << c.getName();
        if (previous != nullptr && rowOf (c) > rowOf (*previous))
        {
            EXPECT_EQ (c.getX(), 8) << c.getName();
        }
        else if (previous != nullptr)
        {
            // Neighbours are 4 pixels apart, or 12 where a group starts: after a control ending at
            // 40 the next begins at 44 or 52.
            EXPECT_EQ (c.getX(), previous->getRight() + 4 + (item.startsGroup ? 8 : 0)) << c.getName();
        }
        previous = &c;
    }

    // Enables the controls for the pictures. The layout is repeated afterwards because the one for
    // 400 pixels is still in force.
    t.updateToolbar (true, "Song", [] (ClipAction) { return true; });
    t.layoutToolbar ({ 0, 0, 1280, 0 });
    bar.setSize (1280, 80);
    // Every shown item draws in its place.
    const auto expectItemsDrawn = [&] (const juce::Image& image)
    {
        for (const auto& item : t.getToolbarItems())
            if (auto* c = item.component; c->isVisible() && !c->getBounds().isEmpty())
            {
                EXPECT_GT (test::inkShare (image, bar.getLocalArea (c, c->getLocalBounds())), 0.02) << c->getName();
            }
    };
    const auto twoRows = bar.createComponentSnapshot (bar.getLocalBounds());
    test::saveSnapshot (twoRows, "toolbar-1280");
    expectItemsDrawn (twoRows);
    bar.setSize (2322, 40);
    t.layoutToolbar ({ 0, 0, 2322, 0 });
    const auto oneRow = bar.createComponentSnapshot (bar.getLocalBounds());
    test::saveSnapshot (oneRow, "toolbar-2322");
    expectItemsDrawn (oneRow);
}

TEST (ProjectToolbarLayout, TheMidiLearnHintTakesHalfTheRestUpTo320Pixels)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Bar bar;
    auto& t = bar.toolbar;
    t.midiLearnLabel.setVisible (true);
    // Without compact buttons the controls need 2146 pixels of the width less 16.
    for (const auto& [rest, hint, name] :
         { std::tuple { 500, 250, 250 }, std::tuple { 1000, 320, 680 }, std::tuple { 161, 80, 81 } })
    {
        SCOPED_TRACE (rest);
        // The hint gets half the rest, at most 320, and the name the remainder: 1000 splits into
        // 320 and 680, while 161 is halved to 80 and leaves 81. That last width is 2323, one more
        // than the 2322 at which the first test still finds every label.
        EXPECT_EQ (t.layoutToolbar ({ 0, 0, 2146 + 16 + rest, 0 }), 40);
        EXPECT_EQ (t.midiLearnLabel.getX(), t.midiLearnButton.getRight() + 4);
        EXPECT_EQ (t.midiLearnLabel.getWidth(), hint);
        EXPECT_EQ (t.projectLabel.getX(), t.midiLearnLabel.getRight());
        EXPECT_EQ (t.projectLabel.getWidth(), name);
    }
}
} // namespace nq::ui

namespace nq::ui
{
TEST (ProjectToolbar, EnablesByProjectAndSelectionAndOffersTheGridChoices)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ProjectToolbar t;
    // The predicate allows every action, so what is disabled here is disabled by the missing
    // project alone.
    t.updateToolbar (false, "Song", [] (ClipAction) { return true; });
    EXPECT_FALSE (t.saveButton.isEnabled());
    EXPECT_FALSE (t.undoButton.isEnabled());
    EXPECT_FALSE (t.pasteButton.isEnabled());
    EXPECT_FALSE (t.nudgeLeftButton.isEnabled());
    EXPECT_TRUE (t.newButton.isEnabled());
    EXPECT_TRUE (t.gridBox.isEnabled());
    EXPECT_EQ (t.projectLabel.getText(), "No project: New or Open");

    // Clipboard full, nothing selected: paste only.
    t.updateToolbar (true, "Song", [] (ClipAction a) { return a == ClipAction::paste; });
    EXPECT_TRUE (t.saveButton.isEnabled());
    EXPECT_TRUE (t.pasteButton.isEnabled());
    EXPECT_FALSE (t.deleteButton.isEnabled());
    EXPECT_FALSE (t.nudgeRightButton.isEnabled());
    EXPECT_EQ (t.projectLabel.getText(), "Song");
    // Only remove is allowed, yet both nudge buttons are enabled as well: they follow the same
    // condition as delete.
    t.updateToolbar (true, "Song", [] (ClipAction a) { return a == ClipAction::remove; });
    EXPECT_TRUE (t.deleteButton.isEnabled());
    EXPECT_TRUE (t.nudgeLeftButton.isEnabled());
    EXPECT_TRUE (t.nudgeRightButton.isEnabled());

    // Beat first, ids 1.. behind the separators; the first note value is id 3.
    EXPECT_EQ (t.gridBox.getSelectedId(), 2);
    const auto& choices = t.getGridChoices();
    ASSERT_GT (choices.size(), 4);
    EXPECT_EQ (choices[2].type, services::GridResolution::Type::noteValue);
    // Indices start at 0 and ids at 1, so index 2 in the box is the item with id 3 and the same
    // entry as choices[2].
    EXPECT_EQ (t.gridBox.getItemText (2), choices[2].shortName());
    EXPECT_EQ (t.gridBox.getNumItems(), choices.size());
    EXPECT_TRUE (t.selectToolButton.getToggleState());
    EXPECT_TRUE (t.snapButton.getToggleState());

    // Clicking a control leaves the keyboard focus to the window's command keys.
    for (const auto& item : t.getToolbarItems())
        EXPECT_FALSE (item.component->getWantsKeyboardFocus() || item.component->getMouseClickGrabsKeyboardFocus())
            << item.component->getName();
}
} // namespace nq::ui
