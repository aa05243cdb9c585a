/*
 * Builds PanelViews from hand-made descriptions and checks where sections and controls land, how
 * wide they become and how controls are found by id. The helper functions make sections of known
 * width, and the PanelLayout fixture turns them into a view on its plugin's parameters. Most
 * expected numbers follow from a margin and gap of 8, a knob width of 72, a display width of 104
 * and a section padding of 16. A view needs a size before its bounds mean anything, so the layout
 * tests call setSize first.
 */
#include "TestPlugin.h"

#include "nq/plugins/ui/CaptionTip.h"
#include "nq/plugins/ui/Knob.h"
#include "nq/plugins/ui/Lcd.h"
#include "nq/plugins/ui/PanelView.h"
#include "nq/plugins/ui/PluginLookAndFeel.h"

#include <gtest/gtest.h>

using namespace nq::plugins::ui;

namespace
{

// The qualified call reaches the library's function rather than this wrapper. The default id lets
// a section repeat one knob where just its width matters.
Control knob (const char* id = "gain") { return nq::plugins::ui::knob (id); }

Control display (const char* text)
{
    Control c;
    c.kind = Control::Kind::display;
    c.text = text;
    return c;
}

// The knobs stand side by side without gaps, so the section is 72 * count + 16 wide: 88 for one,
// 160 for two, 448 for six. They all share the gain parameter.
Section knobs (int count)
{
    Section s;
    s.title = "Knobs";
    for (int i = 0; i < count; ++i)
        s.controls.push_back (knob());
    return s;
}

// The height is that of the custom component alone; its panel is 30 taller, so 150 gives 180. The
// component stands in for freq, which has no control of its own here.
Section customView (int height)
{
    Section s;
    s.title = "Curve";
    s.customView = [] { return std::make_unique<juce::Component>(); };
    s.customViewHeight = height;
    s.coveredParameterIds = { "freq" };
    return s;
}

class PanelLayout : public testing::Test
{
protected:
    // Views refer to this plugin's parameter state. As a fixture member it outlives the views,
    // which are locals of the tests.
    nq::test::TestPlugin plugin;

    std::unique_ptr<PanelView> viewOf (std::vector<Section> sections)
    {
        PanelDescription description;
        description.title = "Test";
        description.sections = std::move (sections);
        return std::make_unique<PanelView> (plugin.getParameterState(), std::move (description));
    }

    // Reads the panels in section order; count must not exceed the number of sections in the view.
    static std::vector<juce::Rectangle<int>> panelBounds (const PanelView& view, int count)
    {
        std::vector<juce::Rectangle<int>> bounds;
        for (int i = 0; i < count; ++i)
            bounds.push_back (view.getSectionPanel (i).getBounds());
        return bounds;
    }
};

using Rects = std::vector<juce::Rectangle<int>>;

} // namespace

TEST_F (PanelLayout, EmptyDescriptionIsSmallAndSaysSo)
{
    auto view = viewOf ({});
    EXPECT_EQ (view->getPreferredWidth(), 256);
    // With no rows, just the top and bottom margins of 8 remain.
    EXPECT_EQ (view->getPreferredHeight(), 16);
    EXPECT_EQ (view->getNumControls(), 0);
}

TEST_F (PanelLayout, SectionsFlowIntoRows)
{
    struct Case
    {
        const char* what;
        std::vector<Section> sections;
        int width, height;
        Rects panels;
    };
    // The preferred width is at least 616, which leaves 600 for a row. Two sections of 448 need
    // 904 and so wrap, while 448 + 8 + 88 = 544 shares a row. A custom view takes a full row and
    // separates its neighbours. One section wider than 600 widens the view instead: 12 * 72 + 16 =
    // 880, plus margins 896.
    const Case cases[] = {
        { "six knobs", { knobs (6) }, 616, 140, { { 8, 8, 448, 124 } } },
        { "448, 448, 88",
          { knobs (6), knobs (6), knobs (1) },
          616,
          272,
          { { 8, 8, 448, 124 }, { 8, 140, 448, 124 }, { 464, 140, 88, 124 } } },
        { "custom view between two",
          { knobs (2), customView (150), knobs (2) },
          616,
          8 + 124 + 8 + 180 + 8 + 124 + 8,
          { { 8, 8, 160, 124 }, { 8, 140, 600, 180 }, { 8, 328, 160, 124 } } },
        { "custom views only",
          { customView (100), customView (50) },
          616,
          8 + 130 + 8 + 80 + 8,
          { { 8, 8, 600, 130 }, { 8, 146, 600, 80 } } },
        { "empty section", { Section {} }, 616, 140, { { 8, 8, 16, 124 } } },
        { "wide rows",
          { knobs (12), knobs (12) },
          8 + 880 + 8,
          8 + 124 + 8 + 124 + 8,
          { { 8, 8, 880, 124 }, { 8, 140, 880, 124 } } },
    };

    for (const auto& c : cases)
    {
        auto view = viewOf (c.sections);
        EXPECT_EQ (view->getPreferredWidth(), c.width) << c.what;
        EXPECT_EQ (view->getPreferredHeight(), c.height) << c.what;
        // Panels get their bounds when the view is resized, so this has to come before
        // panelBounds.
        view->setSize (view->getPreferredWidth(), view->getPreferredHeight());
        EXPECT_EQ (panelBounds (*view, static_cast<int> (c.panels.size())), c.panels) << c.what;
    }
}

TEST_F (PanelLayout, UnjustifiedViewKeepsItsNaturalWidth)
{
    auto view = viewOf ({ knobs (2), knobs (1) });
    view->setSize (1000, 300);
    // The second panel starts at 8 + 160 + 8 = 176, and the rest of the 1000 pixels stays empty.
    EXPECT_EQ (panelBounds (*view, 2), (Rects { { 8, 8, 160, 124 }, { 176, 8, 88, 124 } }));
}

TEST_F (PanelLayout, JustifiedRowsStretchToTheViewWidth)
{
    // Widths 296 and 192 in one row of a 1000-pixel view: content 984, slack 488.
    auto view = viewOf (
        { Section { "A", { display ("a"), display ("b"), knob() } }, Section { "B", { display ("c"), knob() } } });
    view->setSize (1000, 300);
    // The size is already set here, so switching justification on has to lay the rows out again by
    // itself.
    view->setJustified (true);
    // Each section gets slack in proportion to its natural width. The widths 296 and 192 also add
    // up to 488, so both sections double, to 592 and 384.
    const auto growth = 488 * 296 / 488;
    EXPECT_EQ (panelBounds (*view, 2),
               (Rects { { 8, 8, 296 + growth, 124 }, { 8 + 304 + growth, 8, 192 + 488 - growth, 124 } }));
    EXPECT_EQ (view->getSectionPanel (1).getRight(), 8 + 984);

    // Uneven shares: the last section takes the remainder.
    auto uneven = viewOf ({ knobs (3), knobs (1) }); // 232 and 88
    uneven->setSize (1000, 300);
    uneven->setJustified (true);
    const auto slack = 984 - (232 + 8 + 88);
    // Integer division drops a fraction: 656 * 232 / 320 = 475. The last section gets the other
    // 181, so the row still ends exactly at the margin, with 232 + 475 + 8 + 88 + 181 = 984.
    const auto first = slack * 232 / 320;
    EXPECT_EQ (panelBounds (*uneven, 2),
               (Rects { { 8, 8, 232 + first, 124 }, { 8 + 240 + first, 8, 88 + slack - first, 124 } }));

    // Custom-view rows are already full width.
    auto custom = viewOf ({ customView (100) });
    custom->setSize (1000, 200);
    custom->setJustified (true);
    EXPECT_EQ (custom->getSectionPanel (0).getBounds(), juce::Rectangle<int> (8, 8, 984, 130));
}

TEST_F (PanelLayout, JustifiedControlsShareTheSlackEvenly)
{
    auto view = viewOf ({ knobs (2) });
    view->setSize (616, 140);
    view->setJustified (true);

    const auto& panel = view->getSectionPanel (0);
    ASSERT_EQ (panel.getWidth(), 600);
    const auto content = panel.getContentArea(); // 584 wide
    // Two controls leave three equal gaps, before, between and after: (584 - 144) / 3 = 146. The
    // first knob starts 146 into the content and the second at 2 * 146 + 72 = 364; the two pixels
    // left over stay at the right.
    const auto gap = (content.getWidth() - 144) / 3;
    auto* first = panel.getChildComponent (0);
    auto* second = panel.getChildComponent (1);
    EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (content.getX() + gap, 26, 72, 94));
    EXPECT_EQ (second->getX(), content.getX() + 2 * gap + 72);
}

TEST_F (PanelLayout, ControlsByKindAndWidth)
{
    Control meter;
    meter.kind = Control::Kind::meter;
    meter.text = "Out";
    Control button;
    button.kind = Control::Kind::button;
    button.text = "Reset";
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    Control status;
    status.kind = Control::Kind::status;
    status.statusText = [] { return juce::String ("Ready"); };

    auto view = viewOf ({ Section {
        "All",
        { knob ("gain"), knob ("enabled"), knob ("mode"), knob ("nope"), meter, button, status, display ("x") } } });
    view->setSize (view->getPreferredWidth(), view->getPreferredHeight());

    EXPECT_EQ (view->getNumControls(), 8);
    // Just "nope" matches no parameter. It still counts as a control and can be found by its id,
    // shown as an Lcd that names the missing id.
    EXPECT_EQ (view->getNumUnresolvedControls(), 1);

    auto* unresolved = dynamic_cast<Lcd*> (view->findControl ("nope"));
    ASSERT_NE (unresolved, nullptr);
    EXPECT_EQ (unresolved->getText(), "? nope");

    const auto& panel = view->getSectionPanel (0);
    std::vector<int> widths;
    for (auto* child : panel.getChildren())
        widths.push_back (child->getWidth());
    const auto switchWidth = PanelView::widthFor (*view->findControl ("enabled"));
    // The panel's children keep the order of the description. The switch has no fixed number here,
    // so its width is asked from widthFor; the button is 8 narrower than its 104 slot, and the
    // status field spans three slots, 3 * 104 = 312.
    EXPECT_EQ (widths, (std::vector<int> { 72, switchWidth, 104, 104, 52, 104 - 8, 312, 104 }));

    auto* resetButton = dynamic_cast<juce::TextButton*> (panel.getChildComponent (5));
    ASSERT_NE (resetButton, nullptr);
    EXPECT_EQ (resetButton->getHeight(), 26);
    // The button is centred in the 94-pixel control area that starts at 26: 26 + 34 = 60.
    EXPECT_EQ (resetButton->getY(), 26 + (94 - 26) / 2);
    // triggerClick only posts the click, so onClick runs once the message loop does.
    resetButton->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (clicks, 1);

    EXPECT_EQ (view->findControl ("unknown"), nullptr);
}

TEST_F (PanelLayout, AControlAskedToShowItsWholeTextTakesTheWidthItNeeds)
{
    // Declared outside the loop so that it outlives each view that uses it.
    PluginLookAndFeel lookAndFeel;
    struct Case
    {
        const char* id;
        const char* caption;
        bool whole;
        int width; // 0: wider than the usual width
    };
    const Case cases[] = {
        { "gain", "A caption far wider than a knob", false, 72 },
        { "gain", "A caption far wider than a knob", true, 0 },
        { "gain", "Gain", true, 72 },
        { "mode", "A caption far wider than a choice box", false, 104 },
        { "mode", "A caption far wider than a choice box", true, 0 },
        { "mode", "Mode", true, 104 },
    };
    for (const auto& c : cases)
    {
        auto control = knob (c.id);
        control.text = c.caption;
        control.wholeText = c.whole;
        auto view = viewOf ({ Section { "One", { control } } });
        // Set before the preferred size is asked for, so that the widths and the later check for
        // shortened text apply to the same look and feel.
        view->setLookAndFeel (&lookAndFeel);
        view->setSize (view->getPreferredWidth(), view->getPreferredHeight());
        auto* built = view->findControl (c.id);
        ASSERT_NE (built, nullptr);
        juce::Label* caption = nullptr;
        // The first label among the direct children counts as the caption, so later labels are
        // ignored.
        for (auto* child : built->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && caption == nullptr)
                caption = label;
        ASSERT_NE (caption, nullptr) << c.id;
        // A width of 0 marks a control that has grown. Its exact width depends on the font, so it
        // is only compared with the usual width from widthFor.
        if (c.width > 0)
            EXPECT_EQ (built->getWidth(), c.width) << c.id << " " << c.caption;
        else
            EXPECT_GT (built->getWidth(), PanelView::widthFor (*built)) << c.id;
        EXPECT_EQ (isShortened (*caption), !c.whole) << c.id << " " << c.caption;
        view->setLookAndFeel (nullptr);
    }
}

TEST_F (PanelLayout, FindControlFallsBackToTheCoveringCustomView)
{
    auto view = viewOf ({ knobs (1), customView (100) });
    EXPECT_NE (dynamic_cast<Knob*> (view->findControl ("gain")), nullptr);
    // No control is bound to freq; the id appears just in coveredParameterIds of the second
    // section. The search therefore returns that section's custom component.
    auto* covering = view->findControl ("freq");
    ASSERT_NE (covering, nullptr);
    EXPECT_EQ (covering->getParentComponent(), &view->getSectionPanel (1));
}

TEST_F (PanelLayout, ControlTooltipReplacesEveryPartsOwn)
{
    auto control = knob ("gain");
    control.tooltip = "Output level";
    control.text = "Level";
    auto view = viewOf ({ Section { "S", { control } } });

    auto* built = dynamic_cast<Knob*> (view->findControl ("gain"));
    ASSERT_NE (built, nullptr);
    // The tooltip starts with "Gain", not with the caption "Level": a caption changes the label
    // text but not the name in the tooltip.
    EXPECT_EQ (built->getSlider().getTooltip(), "Gain: Output level");
    EXPECT_EQ (built->getNameLabel().getText(), "Level");
    EXPECT_EQ (built->getNameLabel().getTooltip(), "Gain: Output level");
}
