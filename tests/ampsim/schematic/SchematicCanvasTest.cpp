/*
 * Builds small circuit descriptions by hand, gives them to a SchematicCanvas and checks what comes
 * back: section widths, hit areas, offset limits, zoom, mouse gestures, drop gaps, activity levels
 * and painted pixels. The helpers fill a Description section by section, make wheel and mouse
 * events without a real window, and paint the canvas into an image. Many tests write the canvas's
 * public zoom and offset after setDescription and then call clampOffset or a mouse handler, so
 * their expected coordinates hold just for the size, zoom and offset in force at that point.
 */
#include "nq/ampsim/amp/AmpModel.h"
#include "nq/ampsim/schematic/SchematicCanvas.h"
#include "nq/test/RepaintRecorder.h"

#include "nq/test/Snapshots.h"
#include "nq/plugins/ui/Theme.h"

#include <gtest/gtest.h>

namespace
{
using namespace nq::ampsim;
using namespace nq::ampsim::schematic;
namespace theme = nq::plugins::ui::theme;

// The id doubles as the name, so a test can tell parts apart by id alone. Without a place the part
// is an ordinary member of its section; the stage tests pass one for each part.
Component part (const char* id, Kind kind, Place place = Place::none)
{
    Component c;
    c.id = id;
    c.name = id;
    c.kind = kind;
    c.place = place;
    c.value = 1000.0;
    // The unit is not plain ASCII, so it has to go through fromUTF8; the plain const char*
    // constructor of juce::String expects ASCII.
    c.unit = juce::String::fromUTF8 ("\xce\xa9");
    return c;
}

// Appends the parts to the description's one flat component list and records their positions in
// the new section. The parts come by value, so a caller's vector stays as it was while the copies
// are stamped with the section id and moved. The id also serves as the section's title.
void addSection (Description& d, const char* id, Section::Type type, std::vector<Component> parts)
{
    Section s { id, type, id, {}, {} };
    for (auto& p : parts)
    {
        p.section = id;
        // The index must be taken before the push_back below: the list's size at this moment is
        // the position the part is about to get. Swapped, each index would point one past its
        // part.
        s.components.push_back ((int)d.components.size());
        d.components.push_back (std::move (p));
    }
    d.sections.push_back (std::move (s));
}

// Yields n resistors g0, g1 and so on, with no place. An n of 0 gives an empty list, which the
// width test uses for its empty group.
std::vector<Component> groupParts (int n)
{
    std::vector<Component> parts;
    static std::vector<std::string> ids;
    for (int i = 0; i < n; ++i)
        parts.push_back (part (("g" + std::to_string (i)).c_str(), Kind::resistor));
    return parts;
}

// One stage section "s" with four fixed parts, so s.tube is at index 0 and s.ca at index 3
// whatever the flags say. The optional parts follow in the order follower, switch, cathode
// capacitor, which means their indices depend on the flags; the tests look these parts up by id.
Description stageDescription (bool follower, bool cathodeSwitch, bool cathodeCapacitor)
{
    Description d;
    std::vector<Component> parts { part ("s.tube", Kind::tube, Place::tube),
                                   part ("s.ra", Kind::resistor, Place::plateResistor),
                                   part ("s.rk", Kind::resistor, Place::cathodeResistor),
                                   part ("s.ca", Kind::capacitor, Place::plateCapacitor) };
    if (follower)
        parts.push_back (part ("s.cf", Kind::setting, Place::follower));
    if (cathodeSwitch)
        parts.push_back (part ("s.ckOn", Kind::switchPart, Place::cathodeSwitch));
    if (cathodeCapacitor)
        parts.push_back (part ("s.ck", Kind::capacitor, Place::cathodeCapacitor));
    addSection (d, "s", Section::Type::stage, parts);
    return d;
}

// Each case holds a single section, so the content width is that section's width. The group
// numbers fit columns of 168: five parts give 84 + 168 + 6 = 258, a sixth opens a second column
// for 84 + 2 x 168 + 6 = 426, and an empty group keeps the bare 84. A follower adds 130 to a
// stage, 262 to 392. A stage without a plate resistor gets 258, the same as one column of a group.
TEST (SchematicCanvas, SectionWidthsFollowTheirPainters)
{
    struct Case
    {
        const char* what;
        Description description;
        float width;
    };
    auto tone = Description {};
    addSection (tone, "ch0.tone", Section::Type::toneStack,
                { part ("ch0.tone.c1", Kind::capacitor), part ("ch0.tone.r1", Kind::potentiometer) });
    auto network = Description {};
    addSection (network, "ch0.tone", Section::Type::toneStack, { part ("ch0.tone.e0", Kind::resistor) });
    auto stageWithoutPlate = Description {};
    addSection (stageWithoutPlate, "s", Section::Type::stage, { part ("s.tube", Kind::tube, Place::tube) });
    const auto group = [] (int n)
    {
        Description d;
        addSection (d, "g", Section::Type::gain, groupParts (n));
        return d;
    };
    for (const auto& c :
         { Case { "empty group", group (0), 84.0f }, Case { "five", group (5), 258.0f },
           Case { "six", group (6), 426.0f }, Case { "stage", stageDescription (false, true, true), 262.0f },
           Case { "stage with follower", stageDescription (true, true, true), 392.0f },
           Case { "tone stack", tone, 272.0f }, Case { "tone network", network, 84.0f + 168.0f + 6.0f },
           Case { "stage without plate resistor", stageWithoutPlate, 258.0f } })
    {
        SchematicCanvas canvas;
        canvas.setDescription (c.description);
        EXPECT_FLOAT_EQ (canvas.getContentBounds().getWidth(), c.width) << c.what;
        // An assertion that ends the test, because the next line reads element 0.
        ASSERT_EQ (canvas.getSectionAreas().size(), 1u);
        EXPECT_EQ (canvas.getSectionAreas()[0].bounds, juce::Rectangle<float> (0, 8, c.width, 324)) << c.what;
    }
    SchematicCanvas empty;
    empty.setDescription ({});
    // With no sections the content is still 1 wide and 330 high, not an empty rectangle.
    EXPECT_EQ (empty.getContentBounds(), juce::Rectangle<float> (0, 0, 1, 330));
}

TEST (SchematicCanvas, SmallerHitAreasWinAndSelectionSurvivesOnlyWhereItExists)
{
    SchematicCanvas canvas;
    canvas.setBounds (0, 0, 800, 400);
    canvas.setDescription (stageDescription (false, true, true));
    // Zoom 1 and a zero offset are set after setDescription so that points on the canvas equal
    // points of the drawing, and the coordinates below can be read straight from the layout.
    canvas.zoom = 1.0f;
    canvas.offset = {};
    // The plate capacitor (170, 110..136) lies inside the tube's box joined with its label box.
    const auto hit = canvas.hitAt ({ 170.0f, 124.0f });
    ASSERT_TRUE (hit.has_value());
    EXPECT_EQ (canvas.getDescription().components[(size_t)hit->index].id, "s.ca");
    // A point outside the capacitor but inside the tube's area still gives the tube: the smaller
    // area wins just where the two overlap.
    EXPECT_EQ (canvas.getDescription().components[(size_t)canvas.hitAt ({ 150.0f, 165.0f })->index].id, "s.tube");

    // The second description lacks s.ck but still has section s, so the part selection is dropped
    // while the section selection stays.
    canvas.select ("s.ck", "s");
    canvas.setDescription (stageDescription (false, true, false));
    EXPECT_TRUE (canvas.selectedComponent.isEmpty());
    EXPECT_EQ (canvas.selectedSection, "s");
}

// The two axes are limited independently. Content that fits is centred and ignores the offset
// asked for; content that does not fit may move until a margin shows, 8 at the sides and 4 at top
// and bottom. The test leaves the zoom alone, and its numbers are for zoom 1.
TEST (SchematicCanvas, OffsetCentresNarrowContentAndClampsWideContent)
{
    Description wide;
    for (int i = 0; i < 6; ++i)
        addSection (wide, ("w" + std::to_string (i)).c_str(), Section::Type::gain, {});
    SchematicCanvas canvas;
    canvas.setBounds (0, 0, 300, 340);
    canvas.setDescription (wide); // 6 x 84 + 5 x 10 = 554 wide
    canvas.offset = { 100.0f, 0.0f };
    canvas.clampOffset();
    // Too wide horizontally, so x stops at the left margin of 8. Vertically 330 fits into 340, so
    // y is centred at (340 - 330) / 2 = 5.
    EXPECT_EQ (canvas.offset, juce::Point<float> (8.0f, 5.0f));
    canvas.offset = { -1000.0f, 0.0f };
    canvas.clampOffset();
    // The far limit is -262, which puts the right end of the content at -262 + 554 = 292, 8 short
    // of the canvas edge.
    EXPECT_FLOAT_EQ (canvas.offset.x, 300.0f - 554.0f - 8.0f);

    canvas.setSize (1000, 200); // content 330 high: limited vertically to 4 of margin
    canvas.offset = { 0.0f, 50.0f };
    canvas.clampOffset();
    // Now the width fits, so x becomes 223 although 0 was asked for, while y is the axis with
    // limits: 4 at the top and 200 - 330 - 4 = -134 at the bottom.
    EXPECT_FLOAT_EQ (canvas.offset.x, (1000.0f - 554.0f) / 2.0f);
    EXPECT_FLOAT_EQ (canvas.offset.y, 4.0f);
    canvas.offset.y = -500.0f;
    canvas.clampOffset();
    EXPECT_FLOAT_EQ (canvas.offset.y, 200.0f - 330.0f - 4.0f);
}

// The braces zero the other fields, so a test event is a purely vertical turn.
juce::MouseWheelDetails wheel (float deltaY)
{
    juce::MouseWheelDetails w {};
    w.deltaY = deltaY;
    return w;
}

// Makes an event that can be handed straight to a mouse handler. The point p is where the mouse is
// now and down is where the button went down; a handler can measure the drag distance from the
// two. The last argument is what JUCE reports as having been dragged since the press, so a gesture
// that moves has to pass true.
juce::MouseEvent eventAt (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods,
                          juce::Point<float> down = {}, bool dragged = false)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, juce::Time(), down, juce::Time(), 1, dragged);
}

TEST (SchematicCanvas, CtrlWheelZoomsAroundTheMouseAndLeavesAtTheMinimum)
{
    Description d;
    for (int i = 0; i < 8; ++i)
        addSection (d, ("w" + std::to_string (i)).c_str(), Section::Type::gain, groupParts (3));
    SchematicCanvas canvas;
    canvas.setBounds (0, 0, 600, 400);
    canvas.setDescription (d);
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    const juce::Point<float> mouse { 300.0f, 200.0f };
    struct Step
    {
        float delta, factor;
    };
    // The expected factors fit 1 + delta with the delta held to 0.4 either way: 0.2 gives 1.2,
    // while 1.0 gives 1.4 and -1.0 gives 0.6, so one violent turn cannot jump far.
    for (const auto& step : { Step { 1.0f, 1.4f }, Step { -1.0f, 0.6f }, Step { 0.2f, 1.2f } })
    {
        canvas.zoom = 1.0f;
        canvas.offset = { -200.0f, 4.0f };
        canvas.clampOffset();
        // The content point under the mouse has to be taken before the wheel event, since that
        // changes both zoom and offset. Mapping the same point through the new transform
        // afterwards shows how far it moved.
        const auto under = mouse.transformedBy (canvas.toScreen().inverted());
        canvas.mouseWheelMove (eventAt (canvas, mouse, ctrl), wheel (step.delta));
        EXPECT_FLOAT_EQ (canvas.zoom, step.factor) << step.delta;
        const auto after = under.transformedBy (canvas.toScreen());
        // The point can stay put only while the zoomed content is wider than the canvas less both
        // margins, 600 - 16 = 584. Narrower content is centred, and that moves it away from the
        // mouse.
        if (canvas.getContentBounds().getWidth() * canvas.zoom > 600.0f - 16.0f)
        {
            EXPECT_NEAR (after.x, mouse.x, 1e-3) << step.delta;
        }
    }

    int leaves = 0;
    canvas.onZoomOutAtMinimum = [&] { ++leaves; };
    canvas.zoom = SchematicCanvas::minimumZoom;
    canvas.clampOffset();
    // Read after clampOffset, so that a later difference can come only from the wheel event and
    // not from a correction of the starting offset.
    const auto offset = canvas.offset;
    canvas.mouseWheelMove (eventAt (canvas, mouse, ctrl), wheel (-1.0f));
    EXPECT_EQ (leaves, 1);
    EXPECT_EQ (canvas.zoom, SchematicCanvas::minimumZoom);
    EXPECT_EQ (canvas.offset, offset);
    // With the callback cleared, the same turn must do nothing; calling an empty std::function
    // would throw.
    canvas.onZoomOutAtMinimum = nullptr;
    canvas.mouseWheelMove (eventAt (canvas, mouse, ctrl), wheel (-1.0f));
    EXPECT_EQ (canvas.zoom, SchematicCanvas::minimumZoom);

    canvas.zoom = 2.0f;
    // Asks for 2 x 2 = 4, and the result is held at maximumZoom.
    canvas.zoomBy (2.0f);
    EXPECT_EQ (canvas.zoom, SchematicCanvas::maximumZoom);
}

// One press can mean four things: a click on a part, a click on a panel, a section drag or a pan.
// What decides is the distance moved, where the press landed and whether gapsForSection offers
// anything for that section.
TEST (SchematicCanvas, ClicksSelectDragsPanAndSectionDragsNeedGaps)
{
    Description d;
    for (int i = 0; i < 3; ++i)
        addSection (d, ("w" + std::to_string (i)).c_str(), Section::Type::gain, groupParts (1));
    SchematicCanvas canvas;
    canvas.setBounds (0, 0, 400, 400);
    canvas.setDescription (d);
    canvas.zoom = 1.0f;
    canvas.offset = { 0.0f, 0.0f };
    juce::StringArray selected;
    canvas.onSelect = [&] (const juce::String& p, const juce::String& s) { selected.add (p + "|" + s); };
    const juce::ModifierKeys none;
    // Plays a whole gesture in the order the canvas expects: down, one drag if the mouse moved,
    // up. The events all carry the press point as their down position.
    const auto press = [&] (juce::Point<float> at, juce::Point<float> to)
    {
        canvas.mouseDown (eventAt (canvas, at, none, at));
        if (to != at)
            canvas.mouseDrag (eventAt (canvas, to, none, at, true));
        canvas.mouseUp (eventAt (canvas, to, none, at, to != at));
    };
    // A part cell of the first section, then its panel, then a move of 4 pixels still clicks.
    press ({ 100.0f, 60.0f }, { 100.0f, 60.0f });
    press ({ 40.0f, 300.0f }, { 40.0f, 300.0f });
    press ({ 40.0f, 300.0f }, { 43.0f, 300.0f });
    // Entries read "part|section". A click on the panel beside the parts has an empty part id,
    // hence "|w0".
    EXPECT_EQ (selected, juce::StringArray ({ "g0|w0", "|w0", "|w0" }));

    // A press on a header with gaps to offer starts a section drag; released anywhere, the nearest gap.
    juce::StringArray moves;
    int ended = 0;
    // Only w2 may be moved here. A gap bears the id of the section it lies in front of, so "w1"
    // means between w0 and w1.
    canvas.gapsForSection = [] (const juce::String& id) {
        return id == "w2" ? juce::StringArray { "w0", "w1" } : juce::StringArray {};
    };
    canvas.onSectionMoved = [&] (const juce::String& s, const juce::String& gap) { moves.add (s + ">" + gap); };
    canvas.onSectionDragEnded = [&] { ++ended; };
    // Read before the press, because offering gaps during the drag widens the spacing and shifts
    // the sections.
    const float x2 = canvas.getSectionAreas()[2].bounds.getX();
    // The release at x = 900 is to the right of both offered gaps, so the rightmost one, w1, is
    // the nearest.
    press ({ x2 + 20.0f, 20.0f }, { 900.0f, 300.0f });
    EXPECT_EQ (moves, juce::StringArray ({ "w2>w1" }));
    EXPECT_EQ (ended, 1);
    EXPECT_TRUE (canvas.getDropGaps().isEmpty());

    // Without gaps the same gesture pans.
    canvas.setSize (100, 400);
    // At a width of 100 the x offset may lie between 100 - content width - 8 and 8. Both the start
    // at 0 and the target at -20 are inside that range, so the pan shows at its full length.
    canvas.offset = { 0.0f, 0.0f };
    const float before = canvas.offset.x;
    press ({ 30.0f, 20.0f }, { 10.0f, 20.0f });
    EXPECT_FLOAT_EQ (canvas.offset.x, before - 20.0f);
    // The counts are unchanged from before: neither the pan nor the earlier section drag selected
    // anything, and the pan moved no section.
    EXPECT_EQ (moves.size(), 1);
    EXPECT_EQ (selected.size(), 3);
}

TEST (SchematicCanvas, DropGapsWidenTheSpacingAndTakeBlocks)
{
    Description d;
    for (int i = 0; i < 3; ++i)
        addSection (d, ("w" + std::to_string (i)).c_str(), Section::Type::gain, {});
    SchematicCanvas canvas;
    canvas.setBounds (0, 0, 600, 400);
    canvas.setDescription (d);
    // An empty section is 84 wide and the normal spacing is 10.
    EXPECT_FLOAT_EQ (canvas.getSectionAreas()[1].bounds.getX(), 94.0f);
    // Offering a gap widens the spacing before the named section from 10 to 40, so w1 moves from
    // 94 to 124. Its drop area is that space less 3 on each side, 87 to 121, and 4 less than the
    // section panels at top and bottom.
    canvas.setDropGaps ({ "w1", "w2" });
    EXPECT_FLOAT_EQ (canvas.getSectionAreas()[1].bounds.getX(), 124.0f);
    EXPECT_EQ (canvas.gapArea ("w1"), juce::Rectangle<float> (87.0f, 12.0f, 34.0f, 316.0f));
    EXPECT_TRUE (canvas.gapArea ("w0").isEmpty());

    juce::StringArray drops;
    canvas.onBlockDropped = [&] (const juce::String& type, const juce::String& gap) { drops.add (type + "@" + gap); };
    juce::Component source;
    // Drag details carry whole pixels relative to the target component, so the content position is
    // put through toScreen and rounded. The text is the drag's description, from which the canvas
    // tells what is being dragged.
    const auto at = [&] (const char* text, float contentX)
    {
        const auto p = juce::Point<float> (contentX, 170.0f).transformedBy (canvas.toScreen()).roundToInt();
        return juce::DragAndDropTarget::SourceDetails (juce::var (text), &source, p);
    };
    // The "block:" prefix marks a drag the canvas accepts, and it is cut off before onBlockDropped
    // is called: "block:triode" arrives as "triode". A drop far to the right still counts and goes
    // to the last gap, w2.
    EXPECT_TRUE (canvas.isInterestedInDragSource (at ("block:triode", 0.0f)));
    EXPECT_FALSE (canvas.isInterestedInDragSource (at ("triode", 0.0f)));
    canvas.itemDropped (at ("block:triode", 2000.0f));
    EXPECT_EQ (drops, juce::StringArray ({ "triode@w2" }));
    EXPECT_TRUE (canvas.getHoveredGap().isEmpty());

    // A click near a gap goes to onGapClicked instead of selecting.
    juce::StringArray clicked;
    canvas.onGapClicked = [&] (const juce::String& gap) { clicked.add (gap); };
    // 104 is the middle of gap w1: 87 + 34 / 2.
    const auto p = juce::Point<float> (104.0f, 100.0f).transformedBy (canvas.toScreen());
    canvas.mouseDown (eventAt (canvas, p, {}, p));
    canvas.mouseUp (eventAt (canvas, p, {}, p));
    EXPECT_EQ (clicked, juce::StringArray ({ "w1" }));
}

// One loud reading is followed by empty ones. Each call of setActivity is one step of decay, so
// the fall depends on the number of calls and not on the time between them.
TEST (SchematicCanvas, ActivityDecaysAndRepaintsOnlyOnVisibleChanges)
{
    SchematicCanvas canvas;
    CircuitActivity loud;
    loud.sections["ch0.s0"] = { 1.0f, 0.5f };
    canvas.setActivity (loud);
    EXPECT_FLOAT_EQ (canvas.getShownLevel ("ch0.s0"), 1.0f);
    float expected = 1.0f;
    int polls = 0;
    // The limit of 100 ends the loop if a level never reaches zero; the count checked below then
    // fails instead of the test hanging.
    while (canvas.getShownLevel ("ch0.s0") > 0.0f && polls < 100)
    {
        canvas.setActivity ({});
        ++polls;
        expected *= 0.84f;
        // Below 0.003 the shown level drops to exactly 0 while this product goes on shrinking, so
        // the two are compared only above that threshold.
        if (expected >= 0.003f)
        {
            EXPECT_NEAR (canvas.getShownLevel ("ch0.s0"), expected, 1e-5f);
        }
    }
    // ln 0.003 / ln 0.84 is about 33.3, so it takes 34 steps: after 33 the level is still about
    // 0.0032, and the next one takes it below 0.003.
    EXPECT_EQ (polls, (int)std::ceil (std::log (0.003) / std::log (0.84)));
    EXPECT_EQ (canvas.activityOf ("ch0.s0").drive, 0.0f);
    EXPECT_EQ (canvas.getShownLevel ("absent"), 0.0f);
}

// The canvas's own repaint requests, seen through a window that only records them.
TEST (SchematicCanvas, AnIdleOrBarelyChangingActivityRepaintsNothing)
{
    SchematicCanvas canvas;
    canvas.setBounds (0, 0, 200, 200);
    nq::test::RepaintRecorder window (canvas);
    // JUCE delivers repaints later through the message loop, so the loop has to run before the
    // recorder can be asked. Fifty turns of 5 ms allow about a quarter of a second.
    const auto settle = []
    {
        for (int i = 0; i < 50; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    };
    // Lets the repaints caused by setting up the window arrive and then discards them, so that
    // what is recorded afterwards comes from setActivity.
    settle();
    window.clear();
    CircuitActivity a;
    // 0.004 is above the 0.003 at which a decaying level ends, yet a step this small must not
    // request a repaint. The jump to 0.5 further down must.
    a.sections["x"] = { 0.004f, 0.0f }; // new but not visible
    canvas.setActivity (a);
    settle();
    EXPECT_TRUE (window.areas().empty());
    a.sections["x"] = { 0.5f, 0.0f };
    canvas.setActivity (a);
    settle();
    EXPECT_FALSE (window.areas().empty());
}

// Paints the component and its children without showing a window. The image starts out cleared, so
// pixels that nothing paints stay transparent.
juce::Image paintCanvas (SchematicCanvas& canvas)
{
    juce::Image image (juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true);
    juce::Graphics g (image);
    canvas.paintEntireComponent (g, false);
    return image;
}

TEST (SchematicCanvas, EmptyDescriptionsSayThereIsNoCircuit)
{
    SchematicCanvas canvas;
    canvas.setBounds (0, 0, 400, 120);
    canvas.setStyle (SchematicCanvas::Style::plain);
    canvas.setDescription ({});
    const auto image = paintCanvas (canvas);
    bool text = false;
    // Searches the middle row of the 120 pixel high canvas for one pixel clearly brighter than the
    // background. That shows something is written there, not what it says.
    for (int x = 100; x < 300 && !text; ++x)
        text = image.getPixelAt (x, 60).getBrightness() > theme::backgroundBase.getBrightness() + 0.2f;
    EXPECT_TRUE (text);
}

TEST (SchematicCanvas, AStageWithoutCathodeCapacitorShowsADashedPlaceholder)
{
    // Both variants are painted and measured alike: without the capacitor the dashes are expected,
    // with it they are not.
    for (const auto& [capacitor, dashed] : { std::pair { false, true }, std::pair { true, false } })
    {
        SchematicCanvas canvas;
        canvas.setStyle (SchematicCanvas::Style::plain);
        canvas.setBounds (0, 0, 300, 340);
        canvas.setDescription (stageDescription (false, true, capacitor));
        canvas.zoom = 1.0f;
        canvas.offset = { 0.0f, 0.0f };
        const auto image = paintCanvas (canvas);
        // Below the switch, in the column of the capacitor: only the dim dashes, or the brighter capacitor.
        float brightest = 0.0f;
        int marked = 0;
        // Samples 43 rows in two neighbouring columns, 86 pixels in all. These are content
        // coordinates, valid because zoom is 1 and the offset zero.
        for (int y = 215; y < 258; ++y)
            for (const int x : { 189, 190 })
            {
                const float b = image.getPixelAt (x, y).getBrightness();
                brightest = std::max (brightest, b);
                marked += b > theme::backgroundPanel.getBrightness() + 0.02f ? 1 : 0;
            }
        // More than 10 marked pixels prove that something is drawn there in either variant. Which
        // of the two it is shows only in the brightest pixel: the dashes stay at or below the
        // colour of disabled text, the capacitor goes above it.
        EXPECT_GT (marked, 10) << capacitor;
        EXPECT_EQ (brightest <= theme::textDisabled.getBrightness() + 0.02f, dashed) << capacitor << " " << brightest;
    }
}

TEST (SchematicCanvas, BuiltInAmpSnapshot)
{
    auto models = AmpModel::loadBundled();
    ASSERT_FALSE (models.empty());
    const auto& model = models.front();
    auto d = describe (model, 0, true);
    // Value and factory value are set equal, both read from the model through the component's own
    // getter. The one part shown as changed is then the one flagged by hand below.
    for (auto& c : d.components)
        c.value = c.factoryValue = c.get (model);
    d.components[3].changed = true;
    d.title = model.name;
    SchematicCanvas canvas;
    canvas.setBounds (0, 0, 1600, 420);
    canvas.setDescription (d);
    canvas.select (d.components[5].id, d.components[5].section);
    CircuitActivity activity;
    activity.sections["ch0.s0"] = { 0.8f, 0.4f };
    canvas.setActivity (activity);
    // Comes after setBounds and setDescription, since the zoom depends on the canvas height and on
    // the content.
    canvas.zoomToHeight();
    const auto styled = paintCanvas (canvas);
    nq::test::saveSnapshot (styled, "SchematicBuiltInAmp");
    // Only the style differs between the two pictures; selection, activity and zoom stay as they
    // were, so the pixels counted as changed below come from the style.
    canvas.setStyle (SchematicCanvas::Style::plain);
    const auto plain = paintCanvas (canvas);
    nq::test::saveSnapshot (plain, "SchematicBuiltInAmpPlain");
    EXPECT_GT (nq::test::inkShare (styled, styled.getBounds()), 0.05) << "the amp's circuit is drawn";
    EXPECT_GT (nq::test::inkShare (plain, plain.getBounds()), 0.02);
    EXPECT_GT (nq::test::countChangedPixels (styled, plain, styled.getBounds()), 500) << "in two styles";
}
} // namespace

#include "nq/ampsim/schematic/PedalDescription.h"

namespace
{
// A pedal whose record brings its own drawing is laid out from that drawing instead of from
// section widths. The netlist and the drawing are made to match by hand, so a change to one needs
// the same change in the other.
TEST (SchematicCanvas, PedalDrawingSnapshot)
{
    namespace dc = nq::dsp::circuit;
    CircuitPedal record;
    record.name = "Test Boost";
    // Adds to the element list and the label list together, so that one index serves both. The
    // order of the calls below therefore fixes the numbers that the drawing refers to.
    const auto element = [&] (int kind, int a, int b, int c, double value, const char* label, int model = 0)
    {
        dc::Element e;
        e.kind = kind;
        e.a = a;
        e.b = b;
        e.c = c;
        e.value = value;
        e.model = model;
        record.netlist.elements.push_back (e);
        record.partLabels.push_back (label);
    };
    element (dc::inputSource, 1, 0, 0, 0.0, "");
    element (dc::capacitor, 1, 2, 0, 1e-7, "C1 100n");
    element (dc::resistor, 2, 0, 0, 1e6, "R1 1M");
    element (dc::bipolarTransistor, 3, 2, 4, 0.0, "Q1 2N5088");
    element (dc::resistor, 5, 3, 0, 10000.0, "R2 10k");
    element (dc::resistor, 4, 0, 0, 1000.0, "R3 1k");
    element (dc::diode, 3, 0, 0, 0.0, "D1 LED");
    element (dc::supply, 5, 0, 0, 9.0, "");
    record.netlist.diodes = { { 9.32e-11, 3.73 } };
    record.netlist.transistors = { {} };
    // The "element" numbers are positions in the netlist counted from 0: the input source is 0, C1
    // is 1 and the diode D1 is 6. The input source and the supply, 0 and 7, have no entry among
    // the parts; the drawing gives an input point and a rail instead.
    record.schematic = juce::JSON::parse (R"({
        "width": 520, "height": 300, "input": [30, 170], "output": [490, 170],
        "wires": [[[30, 170], [60, 170]], [[120, 170], [200, 170]], [[260, 110], [260, 60]], [[260, 230], [260, 250]],
                  [[260, 110], [380, 110], [490, 170]]],
        "dots": [[160, 170], [260, 110]], "grounds": [[160, 280], [260, 300], [380, 220]],
        "rails": [{ "at": [260, 60], "text": "9V" }],
        "parts": [
            { "element": 1, "from": [60, 170], "to": [120, 170] },
            { "element": 2, "from": [160, 170], "to": [160, 280], "labelSide": "left" },
            { "element": 3, "from": [240, 170], "to": [240, 170], "labelSide": "right" },
            { "element": 4, "from": [260, 60], "to": [260, 110], "labelSide": "right" },
            { "element": 5, "from": [260, 230], "to": [260, 300], "labelSide": "right" },
            { "element": 6, "from": [380, 110], "to": [380, 220], "labelSide": "right" }
        ] })");
    auto d = schematic::describe (record, record);
    d.components[1].changed = true;
    SchematicCanvas canvas;
    canvas.setBounds (0, 0, 640, 400);
    canvas.setDescription (d);
    canvas.select (d.components[2].id, d.components[2].section);
    canvas.zoomToFit();
    // The content width is the drawing's own "width" of 520 and does not change with zoomToFit,
    // which alters only how it is shown.
    EXPECT_FLOAT_EQ (canvas.getContentBounds().getWidth(), 520.0f);
    const auto drawing = paintCanvas (canvas);
    nq::test::saveSnapshot (drawing, "SchematicPedalDrawing");
    EXPECT_GT (nq::test::inkShare (drawing, drawing.getBounds()), 0.02) << "the pedal's parts and wires are drawn";
}
} // namespace
